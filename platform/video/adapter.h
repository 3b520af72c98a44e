// SPDX-License-Identifier: MIT
// The emulated VGA-class graphics adapter with its video BIOS and the state
// the graphics library keeps on top of it.
//
// The screen is a framebuffer of palette indices, one byte per pixel, also in
// the text mode (80 x 25 cells of 8 x 16 pixels on 640 x 400), so that text
// written before a graphics mode is drawn and read back the same way. What a
// pixel value looks like goes through the palette registers and the DAC as on
// the real adapter: in the 16- and 4-colour modes value p shows DAC entry
// palette_register(p), in the 256-colour mode DAC entry p.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "hooks.h"
#include "pc/graph.h"
#include "pc/regs.h"

namespace pc::video {

// Memory for the framebuffer, mapped straight from the kernel: its pages
// read as zero until first written, so a new mode writes nothing and a
// screen costs only the pages drawn on. Elements are left as they came (the
// vector's value-initialisation would write every byte). A write past
// either end of the block faults.
void* map_zeroed(std::size_t bytes);
void unmap_zeroed(void* p, std::size_t bytes);

template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(map_zeroed(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { unmap_zeroed(p, n * sizeof(T)); }
    template <class U>
    void construct(U*) {}  // already zero
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const { return true; }
};

// Which modes the adapter offers (DIRASSIST_ADAPTER).
enum class AdapterKind { vga, ega, cga, none };
// The kind a DIRASSIST_ADAPTER setting names: vga|ega|cga|none
// (case-insensitive); vga when unset or not one of these.
AdapterKind adapter_kind(const std::string& setting);
// The same of the environment as it is now.
AdapterKind adapter_kind_from_env();

struct ModeInfo {
    int number;       // the mode number of _setvideomode and the BIOS
    int width;        // pixels
    int height;
    int cell_height;  // scan lines of a text cell (cells are 8 pixels wide)
    int cols;         // text columns and rows
    int rows;
    int colours;      // 4, 16 or 256
    bool text;        // the text mode
};
// The mode table; nullptr for a number that is not a mode of this adapter.
const ModeInfo* mode_info(int number);

class Adapter {
public:
    static constexpr int kStartMode = 3;  // 80 x 25 colour text
    static constexpr int kPages = 8;

    explicit Adapter(AdapterKind kind = adapter_kind_from_env());

    AdapterKind kind() const { return kind_; }
    bool offers(int mode) const;
    // Sets a mode the adapter offers: new framebuffer (cleared unless
    // `clear` is false and the size stays), default palette and DAC, cursors
    // homed, active page 0, viewport and library colours reset. The cursor
    // shape and the cursor display setting stay. False when not offered.
    bool set_mode(int number, bool clear = true);
    const ModeInfo& mode() const { return *mode_; }
    // The last graphics mode set in the run other than 640 x 480 x 16 (mode
    // 18, the one the program's screen is laid out for); nullptr when none.
    const ModeInfo* other_graphics_mode() const { return other_graphics_; }

    int width() const { return mode_->width; }
    int height() const { return mode_->height; }
    const uint8_t* pixels() const {
        settle_all();
        return fb_.data();
    }
    uint8_t pixel(int x, int y) const {
        settle_all();
        return fb_[static_cast<size_t>(y) * mode_->width + x];
    }
    // 0xRRGGBB of every pixel value as it shows now.
    std::array<uint32_t, 256> rgb() const;

    // ---- palette -----------------------------------------------------------
    uint8_t palette_register(int reg) const { return palreg_[reg & 15]; }
    void set_palette_register(int reg, uint8_t value);
    // 6-bit red, green, blue of one DAC entry.
    std::array<uint8_t, 3> dac(int index) const { return dac_[index & 255]; }
    void set_dac(int index, uint8_t r, uint8_t g, uint8_t b);

    // ---- pixels ------------------------------------------------------------
    // Fills the rectangle (inclusive, any corner order), cut to the screen.
    void fill(int x1, int y1, int x2, int y2, uint8_t value);
    // Draws glyph `ch` into text cell (col, row): glyph pixels in fg, the rest
    // in bg; with xor_fg the glyph pixels are XORed with fg and the rest stay.
    void draw_glyph(int col, int row, uint8_t ch, uint8_t fg, uint8_t bg, bool xor_fg);
    // Moves the screen up one text row; the bottom row becomes background.
    void scroll_up();

    // ---- video BIOS --------------------------------------------------------
    struct Cursor {
        int col = 0;
        int row = 0;
    };
    Cursor cursor(int page) const {
        const uint64_t both = cursor_[page & (kPages - 1)];
        return Cursor{static_cast<int32_t>(both & 0xFFFFFFFFu), static_cast<int32_t>(both >> 32)};
    }
    void set_cursor(int page, int col, int row) {
        cursor_[page & (kPages - 1)] = static_cast<uint32_t>(col) | uint64_t{static_cast<uint32_t>(row)} << 32;
    }
    int active_page() const { return 0; }
    uint16_t cursor_shape() const { return shape_; }
    void set_cursor_shape(uint16_t shape) { shape_ = shape; }
    // Function 09h: `count` copies of `ch` from the cursor of `page` on, in
    // attribute/colour `attr`; the cursor stays.
    void write_char(uint8_t ch, uint8_t attr, int page, int count);
    // Function 0Eh at the cursor of the active page: CR, LF, BS and BEL act,
    // everything else is drawn; wraps at the end of a row and scrolls at the
    // bottom. `colour` is used in the graphics modes.
    void teletype(uint8_t ch, uint8_t colour);
    // The video BIOS call in AH. `in` and `out` may be one block: every
    // register a function takes is read before any is written. A text is
    // written one character (09h) and one cursor move (02h) at a time:
    // those two are taken here, the rest in bios().
    void int10(const REGS& in, REGS& out, SREGS& seg) {
        if (in.h.ah == 0x02) set_cursor(in.h.bh, in.h.dl, in.h.dh);
        else if (in.h.ah == 0x09 && in.x.cx == 1 && in.h.bh == 0 && !(in.h.bl & xor_bit_)) put_char(in.h.al, in.h.bl);
        else if (in.h.ah == 0x09) write_char(in.h.al, in.h.bl, in.h.bh, in.x.cx);
        else bios(in, out, seg);
    }

    // The DOS console: teletype of every byte (a LF without a CR before it
    // also returns the carriage, as the run time's text streams do) and a
    // copy to the host's standard error.
    void console_write(const char* s, std::size_t n);
    // Clears the screen of the current mode and homes the cursor.
    void console_clear();

    // ---- graphics library --------------------------------------------------
    short setvideomode(short mode);
    long remappalette(short index, long colour);
    long setbkcolor(long colour);
    long getbkcolor() const;
    short setcolor(short colour);
    short getcolor() const { return colour_; }
    void setviewport(short x1, short y1, short x2, short y2);
    void clearscreen(short area);
    short rectangle(short control, short x1, short y1, short x2, short y2);
    rccoord settextposition(short row, short col);
    rccoord gettextposition() const;
    short settextcolor(short colour);
    short gettextcolor() const { return text_colour_; }
    short gettextcursor() const { return static_cast<short>(shape_); }
    short settextcursor(short shape);
    short displaycursor(short on);

    // ---- what the display shows --------------------------------------------
    // The pixels pointer stays valid until the next mode set.
    hooks::Frame frame() const;
    hooks::TextCursor text_cursor() const;

    // ---- the text layer ----------------------------------------------------
    // What each text cell was last given to show, kept apart from its
    // pixels: the key of a glyph in two colours (or of a cell all in one
    // colour), and the lines _rectangle drew through it since. A cell where
    // other pixel work intervened (a fill that cuts it, an XOR glyph, a line
    // that cuts into its glyph) has the key kUnknown: its pixels alone tell.
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
    static bool is_glyph_key(uint32_t key) { return key != kUnknown && (key & 1u << 31); }
    static uint8_t key_char(uint32_t key) { return static_cast<uint8_t>(key & 0xFF); }
    static uint8_t key_fg(uint32_t key) { return static_cast<uint8_t>(key >> 8); }
    // The background of a glyph key; the colour of a cell in one colour.
    static uint8_t key_bg(uint32_t key) { return static_cast<uint8_t>(key >> 16); }
    // A line through one cell: horizontal along pixel line `at` of the cell,
    // or vertical down pixel column `at`, over the pixels from..to of its
    // length (inclusive, within the cell).
    struct Stroke {
        uint8_t colour = 0;
        bool vertical = false;
        uint8_t at = 0, from = 0, to = 0;
    };
    static constexpr int kMaxStrokes = 6;
    struct CellLines {
        uint8_t n = 0;
        std::array<Stroke, kMaxStrokes> s{};
    };
    int cells() const { return static_cast<int>(text_.size()); }
    uint32_t cell_key(int cell) const { return text_[static_cast<size_t>(cell)]; }
    // The lines of a cell whose key is known, each in a colour other than
    // the key's background (and than its foreground where it crosses the
    // glyph's pixels only).
    const CellLines& cell_lines(int cell) const { return lines_[static_cast<size_t>(cell)]; }
    // The pixel value a cell with a known key shows at (x, y) of the cell.
    uint8_t cell_pixel(int cell, int x, int y) const;

    // The cells whose text layer or pixels changed since the last call
    // (each once, in the order they first changed), or `all` when the whole
    // screen may have (a mode set, a scroll). Taking them counts as taking
    // the frame for set_on_change.
    struct Changes {
        bool all = false;
        std::vector<int> cells;
    };
    Changes take_changes() const;

    // Called at the first change of pixels or palette after the display
    // took the frame (or the changes), and again every kChangesPerNotice changes while it
    // has not taken one since: a display shows every change it is told of
    // at its next picture, so one notice stands for all the changes before
    // that picture, and a throttled display still hears of long drawing.
    void set_on_change(void (*f)()) { on_change_ = f; }
    static constexpr unsigned kChangesPerNotice = 256;

private:
    void bios(const REGS& in, REGS& out, SREGS& seg);
    void changed() const {
        if (unannounced_++ % kChangesPerNotice == 0 && on_change_) on_change_();
    }
    // ---- the text cells ----
    // Glyphs in two colours and fills that cover whole text cells are kept
    // as a key per cell (what the cell is to show) and drawn into the
    // framebuffer when its pixels are next read: a list cleared and written
    // again costs a store per cell, and only the cells that then show
    // something else than before are drawn. Every reader of fb_ (pixels,
    // pixel, frame) settles the cells first; work on single pixels (a fill
    // cutting a cell, an XOR glyph, a scroll) settles the cells it touches.
    // The key of a glyph in fg on bg; that of a cell all in one colour when
    // the glyph has no set pixel, only set pixels, or fg is bg.
    uint32_t glyph_key(uint8_t ch, uint8_t fg, uint8_t bg) const {
        const uint8_t kind = glyph_kind_[ch];
        if (kind == 1) return uniform_key(bg);
        if (kind == 2 || fg == bg) return uniform_key(fg);
        return 1u << 31 | uint32_t{bg} << 16 | uint32_t{fg} << 8 | ch;
    }
    // One character at the cursor of page 0 with an attribute that does not
    // XOR: function 09h as a text is written.
    void put_char(uint8_t ch, uint8_t attr) {
        const Cursor c = cursor(0);
        const long pos = static_cast<long>(c.row) * mode_->cols + c.col;
        if (pos < static_cast<long>(want_.size()))
            want(static_cast<int>(pos), glyph_key(ch, attr & fg_mask_, (attr >> 4) & bg_mask_));
        changed();
    }
    static constexpr uint32_t uniform_key(uint8_t value) { return 1u << 30 | uint32_t{value} << 16; }
    // Whether filling the pixels (x1, y1)-(x2, y2) of a cell (inclusive,
    // within the cell) in `value` leaves it all that colour: the key is a
    // glyph on that colour and the rectangle holds all of its pixels.
    bool covers_glyph(uint32_t key, int x1, int y1, int x2, int y2, uint8_t value) const;
    uint8_t* cell_pixels(int col, int row) const;  // the top left pixel of a cell
    void paint(uint8_t* p, uint32_t key) const;     // the pixels of a key, the cell's top left at p
    void settle(int cell) const;               // draws what cell shows if it is not drawn yet
    void settle_all() const {
        if (pend_lo_ <= pend_hi_) settle_range();
    }
    void settle_range() const;
    void want(int cell, uint32_t key) {
        if (text_[cell] != key || lines_[cell].n) {
            text_[cell] = key;
            lines_[cell].n = 0;
            touch(cell);
        }
        want_[cell] = key;
        if (cell < pend_lo_) pend_lo_ = cell;
        if (cell > pend_hi_) pend_hi_ = cell;
    }
    void touch(int cell) const {
        if (touched_[cell]) return;
        touched_[cell] = 1;
        touched_list_.push_back(cell);
    }
    void touch_all() const;
    // The text layer of a cell after part of it, (x1, y1)-(x2, y2) of the
    // cell, was filled in `value`: as a line of _rectangle, or as an area.
    void stroke_cell(int cell, int x1, int y1, int x2, int y2, uint8_t value, bool vertical);
    void fill_cell_part(int cell, int x1, int y1, int x2, int y2, uint8_t value);
    // Cuts the part of the cell's lines that (x1, y1)-(x2, y2) covers in
    // `value`; a line of that colour running across it (`only`: 1 the
    // rectangle is a horizontal line, 2 a vertical one, 0 an area) stays
    // whole. False when that leaves more lines than a cell keeps.
    bool cut_lines(int cell, int x1, int y1, int x2, int y2, int only, uint8_t value);
    void forget_cell(int cell) {
        text_[cell] = kUnknown;
        lines_[cell].n = 0;
    }
    // Every cell showing what its pixels show now: `key`, or kUnknown.
    void reset_cells(uint32_t key);

    void load_default_palette();
    // Every pixel set to `value`.
    void fill_all(uint8_t value);
    uint8_t colour_mask() const { return static_cast<uint8_t>(mode_->colours - 1); }
    // Fills the intersection of a rectangle with the clip rectangle.
    void fill_clipped(int x1, int y1, int x2, int y2, uint8_t value);
    // Colour value (red | green << 8 | blue << 16) of a DAC entry.
    long dac_colour(int index) const;
    int remap_target(int index) const;  // DAC entry a palette index shows, or -1

    AdapterKind kind_;
    const ModeInfo* mode_ = nullptr;
    const ModeInfo* other_graphics_ = nullptr;  // see other_graphics_mode()
    // The framebuffer and the cells' keys change when pending cells are
    // drawn, which reading the pixels does: the picture they make stays.
    mutable std::vector<uint8_t, ZeroedAllocator<uint8_t>> fb_;
    mutable std::vector<uint32_t> want_;   // per cell: the key it is to show
    mutable std::vector<uint32_t> shown_;  // per cell: the key its pixels show (kUnknown: not known)
    std::vector<uint32_t> text_;           // per cell: the text layer's key
    std::vector<CellLines> lines_;         // per cell: the lines drawn over that key
    mutable std::vector<uint8_t> touched_;   // per cell: changed since take_changes
    mutable std::vector<int> touched_list_;  // those cells, in order
    mutable bool touched_all_ = true;
    // Set while _rectangle draws a border: its fills are lines, horizontal
    // or vertical.
    int line_mode_ = 0;  // 0 an area, 1 horizontal, 2 vertical
    static constexpr int kNoCell = 1 << 30;
    mutable int pend_lo_ = kNoCell, pend_hi_ = -1;  // the cells where want_ may differ from shown_
    const uint8_t* glyphs_ = nullptr;          // the glyph table of the mode's cell height
    const uint8_t* glyph_kind_ = nullptr;      // per glyph: 0 mixed, 1 no pixel set, 2 all set
    // How function 09h reads an attribute in this mode: the foreground is
    // attr & fg_mask_, the background (attr >> 4) & bg_mask_, and attr &
    // xor_bit_ asks for the glyph XORed.
    uint8_t fg_mask_ = 0x0F, bg_mask_ = 0x07, xor_bit_ = 0;
    std::array<uint8_t, 16> palreg_{};
    std::array<std::array<uint8_t, 3>, 256> dac_{};
    // Column and row of each page's cursor in one word (row in the high
    // half): the character written next reads the cursor just moved, and a
    // read of two separate stores waits for both to reach memory.
    std::array<uint64_t, kPages> cursor_{};
    uint16_t shape_ = 0x0607;
    bool cursor_on_ = false;
    short colour_ = 0;
    short text_colour_ = 7;
    long text_bk_ = 0;  // background index of _clearscreen in the text mode
    int org_x_ = 0, org_y_ = 0;
    int clip_x1_ = 0, clip_y1_ = 0, clip_x2_ = 0, clip_y2_ = 0;
    void (*on_change_)() = nullptr;
    mutable unsigned unannounced_ = 0;  // changes since the display took the frame
};

// Who hears of the screen (the display in use; display::set_active
// registers it): `changed` at the adapter's change notices (set_on_change),
// `busy` when the program makes a DOS call, so that what the display held
// back is shown before long work.
struct ScreenObserver {
    void (*changed)() = nullptr;
    void (*busy)() = nullptr;
};
void set_screen_observer(const ScreenObserver& o);
// The program makes a DOS call: tells the observer.
void program_busy();

namespace detail {
extern Adapter* installed;     // the adapter of the process, once there is one
Adapter& install_from_settings();
}  // namespace detail

// The adapter of this process (the one boot() installed, else one of the
// kind settings() names), started in the text mode; its changes are
// announced to the screen observer.
inline Adapter& adapter() { return detail::installed ? *detail::installed : detail::install_from_settings(); }

}  // namespace pc::video
