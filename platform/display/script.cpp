// SPDX-License-Identifier: MIT
#include "display/script.h"

#include <array>
#include <cctype>
#include <utility>

#include "input/input.h"
#include "text/cp437.h"

namespace pc::display {
namespace {

using input::KeyWord;
namespace scan = input::scan;

// The cast to unsigned char is needed because toupper is undefined for negative values, and bytes
// of UTF-8 text are negative where char is signed. Callers fold command words, key names and
// button names only; text to type, file names and expected text keep their case.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whitespace-separated words of s.
std::vector<std::string_view> words(std::string_view s) {
    // The words are views into s, not copies: line() and expect() subtract data() pointers to find
    // where a word ends, so s must outlive them. Runs of blanks yield no empty words, and a blank
    // s yields an empty vector.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !is_blank(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A decimal number, or a hexadecimal one with 0x when hex_ok.
std::optional<long> number(std::string_view s, bool hex_ok) {
    int base = 10;
    // A bare "0x" is too short for this test, stays decimal and is refused at the x.
    if (hex_ok && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // The length limit comes before the arithmetic: nine decimal digits, 999999999 at most, fit
    // even a 32-bit long. Leading zeros count towards the nine. A sign is no digit, so "-1" is
    // refused too.
    if (s.empty() || s.size() > 9) return std::nullopt;
    long v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        // "0x41" gives 4, then 4 * 16 + 1 = 65.
        v = v * base + d;
    }
    return v;
}

// Both bounds are inclusive. Text that is no number and a number out of range look the same to the
// caller, which gives one message for both.
std::optional<long> in_range(std::string_view s, long lo, long hi, bool hex_ok = false) {
    auto v = number(s, hex_ok);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

// Text after the command word and the one blank that follows it.
std::string_view rest_after(std::string_view line, std::size_t word_end) {
    // A word that ends the line has no blank after it, and substr(word_end + 1) would then start
    // past the end and throw. Only one blank is dropped: "type  a" leaves " a", so leading blanks
    // can be typed or expected.
    if (word_end >= line.size()) return {};
    return line.substr(word_end + 1);
}

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The path is joined as text, without resolving "." or "..": base "/w" and "out" give "/w/out",
// and base "/" gets no second slash.
std::string absolute(std::string_view path, const std::string& base) {
    if (!path.empty() && path[0] == '/') return std::string(path);
    std::string out = base;
    if (out.empty() || out.back() != '/') out += '/';
    out += path;
    return out;
}

// The message for a bad count in key() spells this number out, so the two must change together.
constexpr long kMaxRepeat = 1000000;

// Parses one line; parse_script makes a fresh one each time, so nothing carries over. line() picks
// the method by the command word, and that method makes its checks before it fills `out`. True
// means `out` is complete; false means `error` holds the message and `out` is not to be used.
// `base` is a reference and must outlive the parser.
struct Parser {
    const std::string& base;
    ScriptLine out;
    std::string error;

    // Returns false so that a check can store its message and leave the method in one statement.
    bool fail(std::string msg) {
        error = std::move(msg);
        return false;
    }

    // The conversion covers the whole text or fails, so one character outside the code page
    // refuses the line. Trailing blanks are typed as well, since nothing trims them.
    bool type(std::string_view text) {
        if (text.empty()) return fail("type needs the text to type");
        const auto codes = input::cp437_from_utf8(text);
        if (!codes) return fail("type: text holds a character that cannot be typed");
        out.kind = ScriptLine::Kind::keys;
        for (uint8_t c : *codes) out.keys.push_back(input::key_for_char(c));
        return true;
    }

    bool key(const std::vector<std::string_view>& w) {
        if (w.size() < 2) return fail("key needs a key name");
        // `next` is the index of the first word not yet used: 2 after a plain name, 3 after CODE
        // or EXT with its value. The count and the check for leftover words both start from it.
        std::size_t next = 2;
        const std::string name = upper(w[1]);
        KeyWord k = 0;
        if (name == "CODE" || name == "EXT") {
            if (w.size() < 3) return fail("key " + name + " needs a value such as 0x41");
            // CODE starts at 1 because a character of 0 marks an extended key, as key_line() reads
            // it; those are given by scan code with EXT. "key EXT 0x3B 2" reads the value 59 and
            // then the count 2.
            const auto v = in_range(w[2], name == "CODE" ? 1 : 0, 255, true);
            if (!v) return fail("key " + name + ": value must be " +
                                (name == "CODE" ? "0x01 to 0xFF" : "0x00 to 0xFF"));
            k = name == "CODE" ? input::key_for_char(static_cast<uint8_t>(*v))
                               : input::extended_key(static_cast<uint8_t>(*v));
            next = 3;
        } else if (auto named = key_by_name(name)) {
            k = *named;
        } else {
            return fail("unknown key name \"" + std::string(w[1]) + "\"");
        }
        long count = 1;
        if (w.size() > next) {
            // The count is decimal only, so "0x10" is refused here although a value after CODE may
            // be written that way.
            const auto c = in_range(w[next], 1, kMaxRepeat);
            if (!c) return fail("key: count must be a number from 1 to 1000000");
            count = *c;
            ++next;
        }
        if (w.size() > next) return fail("key: unexpected \"" + std::string(w[next]) + "\"");
        out.kind = ScriptLine::Kind::keys;
        // The keystroke is stored once with its count, so a large count costs no memory in the
        // line.
        out.keys = {k};
        out.repeat = count;
        return true;
    }

    bool click(const std::vector<std::string_view>& w) {
        if (w.size() < 3 || w.size() > 4) return fail("click needs ROW COL [LEFT|RIGHT|BOTH]");
        const auto row = in_range(w[1], 1, 30);
        const auto col = in_range(w[2], 1, 80);
        if (!row) return fail("click: row must be 1 to 30");
        if (!col) return fail("click: column must be 1 to 80");
        uint8_t b = input::kLeft;
        if (w.size() == 4) {
            const std::string name = upper(w[3]);
            if (name == "LEFT") b = input::kLeft;
            else if (name == "RIGHT") b = input::kRight;
            else if (name == "BOTH") b = input::kLeft | input::kRight;
            else return fail("click: buttons must be LEFT, RIGHT or BOTH");
        }
        out.kind = ScriptLine::Kind::click;
        // The middle of a cell 8 wide and 16 high: row 1, column 1 gives (4, 8), and row 30,
        // column 80 gives (636, 472), still inside 640 x 480.
        out.x = static_cast<int>(8 * *col - 4);
        out.y = static_cast<int>(16 * *row - 8);
        out.buttons = b;
        return true;
    }

    // Takes pointer positions from 0, unlike click, which takes cells from 1. Buttons may be 0,
    // and the line is still of kind press, not release. The limits 639 and 479 in the messages
    // repeat the mouse constants.
    bool press(const std::vector<std::string_view>& w) {
        if (w.size() != 4) return fail("press needs X Y BUTTONS");
        const auto x = in_range(w[1], 0, input::kMouseWidth - 1);
        const auto y = in_range(w[2], 0, input::kMouseHeight - 1);
        const auto b = in_range(w[3], 0, 7);
        if (!x) return fail("press: x must be 0 to 639");
        if (!y) return fail("press: y must be 0 to 479");
        if (!b) return fail("press: buttons must be 0 to 7");
        out.kind = ScriptLine::Kind::press;
        out.x = static_cast<int>(*x);
        out.y = static_cast<int>(*y);
        out.buttons = static_cast<uint8_t>(*b);
        return true;
    }

    bool dump(ScriptLine::Kind kind, std::string_view cmd, std::string_view file) {
        // Blanks inside the name stay, so a file name may contain spaces.
        file = trim_right(file);
        if (file.empty()) return fail(std::string(cmd) + " needs a file name");
        out.kind = kind;
        out.path = absolute(file, base);
        return true;
    }

    bool expect(std::string_view line, const std::vector<std::string_view>& w) {
        if (w.size() < 3) return fail("expect needs ROW COL TEXT");
        const auto row = in_range(w[1], 1, 255);
        const auto col = in_range(w[2], 1, 255);
        if (!row) return fail("expect: row must be a number from 1");
        if (!col) return fail("expect: column must be a number from 1");
        // TEXT starts after the one blank that follows COL and runs to the end.
        const std::size_t col_end = static_cast<std::size_t>(w[2].data() - line.data()) + w[2].size();
        // TEXT may be blanks only: the check that an area was erased.
        const std::string_view text = rest_after(line, col_end);
        // One blank after COL leaves nothing to compare and is refused; a second blank makes it a
        // check for one blank cell.
        if (text.empty()) return fail("expect needs ROW COL TEXT");
        out.kind = ScriptLine::Kind::expect;
        out.row = static_cast<int>(*row);
        out.col = static_cast<int>(*col);
        out.text = std::string(text);
        return true;
    }

    bool line(std::string_view text) {
        const auto w = words(text);
        // w[0] must exist: parse_script skips blank lines before calling. Commands that take free
        // text get the rest of the line from here, so its blanks survive; the others get the split
        // words.
        const std::size_t cmd_end = static_cast<std::size_t>(w[0].data() - text.data()) + w[0].size();
        const std::string cmd = upper(w[0]);
        using K = ScriptLine::Kind;
        if (cmd == "TYPE") return type(rest_after(text, cmd_end));
        if (cmd == "KEY") return key(w);
        if (cmd == "CLICK") return click(w);
        if (cmd == "PRESS") return press(w);
        if (cmd == "RELEASE") {
            if (w.size() != 1) return fail("release takes nothing after it");
            out.kind = K::release;
            return true;
        }
        if (cmd == "SCREEN") return dump(K::screen, "screen", rest_after(text, cmd_end));
        if (cmd == "SHOT") return dump(K::shot, "shot", rest_after(text, cmd_end));
        if (cmd == "PIXELS") return dump(K::pixels, "pixels", rest_after(text, cmd_end));
        if (cmd == "EXPECT") return expect(text, w);
        return fail("unknown command \"" + std::string(w[0]) + "\"");
    }
};

}  // namespace

std::optional<input::KeyWord> key_by_name(std::string_view name) {
    static const std::array<std::pair<const char*, KeyWord>, 15> named = {{
        {"ENTER", input::key_word(scan::enter, 13)},
        {"ESC", input::key_word(scan::esc, 27)},
        {"TAB", input::key_word(scan::tab, 9)},
        {"BKSP", input::key_word(scan::bksp, 8)},
        {"SPACE", input::key_word(scan::space, ' ')},
        {"UP", input::extended_key(scan::up)},
        {"DOWN", input::extended_key(scan::down)},
        {"LEFT", input::extended_key(scan::left)},
        {"RIGHT", input::extended_key(scan::right)},
        {"HOME", input::extended_key(scan::home)},
        {"END", input::extended_key(scan::end)},
        {"PGUP", input::extended_key(scan::pgup)},
        {"PGDN", input::extended_key(scan::pgdn)},
        {"INS", input::extended_key(scan::ins)},
        {"DEL", input::extended_key(scan::del)},
    }};
    const std::string n = upper(name);
    // The names in the table must be upper case, since the argument is folded before the
    // comparison.
    for (const auto& [text, k] : named)
        if (n == text) return k;
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F') {
        // "F10" gives 10 and the scan code nine after that of F1. "F11" is out of range, matches
        // none of the later forms and ends as an unknown name.
        const auto f = in_range(std::string_view(n).substr(1), 1, 10);
        if (f) return input::extended_key(static_cast<uint8_t>(scan::f1 + *f - 1));
    }
    if (n.size() == 5 && n.compare(0, 4, "ALT-") == 0 && n[4] >= 'A' && n[4] <= 'Z')
        return input::alt_key(n[4]);
    if (n.size() == 6 && n.compare(0, 5, "CTRL-") == 0 && n[5] >= 'A' && n[5] <= 'Z')
        return input::ctrl_key(n[5]);
    return std::nullopt;
}

namespace {

std::string hex2(unsigned v) {
    // Writes the low eight bits only, always as two digits: 10 gives "0x0A". comment_line() relies
    // on the fixed "0x" prefix when it cuts two characters off.
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

// The length of the valid UTF-8 character at the start of s (structure and
// shortest form; no surrogates), 0 when it is not one.
std::size_t utf8_length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // s must not be empty, as its first byte is read before any length check.
    const unsigned c = b(0);
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // This must come before the later bytes are read, or a character cut off at the end of s would
    // be read past its end.
    if (n == 0 || n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;
    // After E0 a second byte below A0 would encode a value that fits two bytes; after ED one from
    // A0 up would encode a surrogate.
    if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;
    // After F0 a second byte below 90 would be an overlong form; F4 90 and beyond lie above
    // U+10FFFF.
    if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(1) >= 0x90))) return 0;
    return n;
}

}  // namespace

// Character 0 marks an extended key, told apart by its scan code. Other keys are written by
// character alone. The names tried here are ones key_by_name() knows, and the numeric forms catch
// what has no name.
std::string key_line(input::KeyWord k) {
    const uint8_t ch = input::key_char(k);
    const uint8_t sc = input::key_scan(k);
    if (ch == 0) {
        static const std::array<std::pair<uint8_t, const char*>, 10> grey = {{
            {scan::up, "UP"}, {scan::down, "DOWN"}, {scan::left, "LEFT"}, {scan::right, "RIGHT"},
            {scan::home, "HOME"}, {scan::end, "END"}, {scan::pgup, "PGUP"}, {scan::pgdn, "PGDN"},
            {scan::ins, "INS"}, {scan::del, "DEL"},
        }};
        for (const auto& [code, name] : grey)
            if (sc == code) return std::string("key ") + name;
        if (sc >= scan::f1 && sc < scan::f1 + 10) return "key F" + std::to_string(sc - scan::f1 + 1);
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            if (input::alt_key(letter) == k) return std::string("key ALT-") + letter;
        return "key EXT " + hex2(sc);
    }
    // These come before the CTRL test because 8, 9 and 13 are also Ctrl-H, Ctrl-I and Ctrl-M and
    // would otherwise be written that way.
    switch (ch) {
    case 8: return "key BKSP";
    case 9: return "key TAB";
    case 13: return "key ENTER";
    case 27: return "key ESC";
    case ' ': return "key SPACE";
    default: break;
    }
    // 3 gives 'A' + 2, so "key CTRL-C". A newline character becomes CTRL-J here, so it cannot
    // reach the `type` form and split the line.
    if (ch <= 26) return std::string("key CTRL-") + static_cast<char>('A' + ch - 1);
    // A printable character as itself, when the text reads back as it.
    std::string text;
    pc::text::append_utf8(text, pc::text::cp437_to_unicode(ch));
    const auto back = input::cp437_from_utf8(text);
    // Uses the same conversion as Parser::type, so the line is written only if it would type this
    // one code. A code that converts back to something else is written as CODE, whose range from
    // 0x01 covers it.
    if (back && back->size() == 1 && (*back)[0] == ch) return "type " + text;
    return "key CODE " + hex2(ch);
}

std::string expect_line(int row, int col, std::string_view text) {
    // The single blank before the text is the one Parser::expect drops, so leading and trailing
    // blanks of the text survive. Empty text would give a line the parser refuses.
    return "expect " + std::to_string(row) + " " + std::to_string(col) + " " + std::string(text);
}

std::string press_line(int x, int y, uint8_t buttons) {
    // The position is dropped, since a release line takes no arguments.
    if (buttons == 0) return "release";
    return "press " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons & 7);
}

std::string comment_line(std::string_view text) {
    std::string out = "# ";
    while (!text.empty()) {
        const std::size_t n = utf8_length(text);
        const auto c = static_cast<unsigned char>(text[0]);
        // A byte that starts no valid character is escaped alone and decoding resumes at the next
        // byte, so one bad byte does not swallow the good text after it.
        if (n == 0 || c < 0x20 || c == 0x7F) {
            if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else out += "\\x" + hex2(c).substr(2);
            text.remove_prefix(1);
            continue;
        }
        // C1 controls (U+0080 to U+009F) would be control codes to a terminal
        // showing the file.
        if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            // The bytes C2 85 come out as \xC2\x85.
            out += "\\xC2\\x" + hex2(static_cast<unsigned char>(text[1])).substr(2);
            text.remove_prefix(2);
            continue;
        }
        // A backslash is doubled only where it would read as the start of
        // an escape (before n, t, x, a backslash, or a byte written escaped),
        // so DOS paths (C:\WORK) stay as they are.
        const auto after = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 'A';
        const bool escape_like = after == 'n' || after == 't' || after == 'x' || after == '\\' ||
                                 after < 0x20 || after >= 0x7F;
        // C:\temp becomes C:\\temp, as \t would read as a tab. Only the backslash is consumed in
        // this pass; the byte after it is judged in the next.
        if (c == '\\' && escape_like) out += "\\\\";
        else out.append(text.substr(0, n));
        text.remove_prefix(n);
    }
    return out;
}

// The lines own copies of their text and paths, so both arguments may be temporaries, as
// open_script passes them. Empty text gives no lines and no error.
ParsedScript parse_script(std::string_view text, const std::string& base_dir) {
    ParsedScript result;
    int number = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        // Without a newline nl is npos and substr takes all that is left, so a last line without
        // one is still parsed.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so the number matches the line an
        // editor shows.
        ++number;
        // Scripts with CR LF line ends are accepted; left in place, the CR would become part of
        // typed text or a file name.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t first = 0;
        while (first < line.size() && is_blank(line[first])) ++first;
        // A # starts a comment only as the first non-blank character; later in a line it is
        // ordinary text, so "type #1" types both characters.
        if (first == line.size() || line[first] == '#') continue;
        Parser p{base_dir, {}, {}};
        p.out.number = number;
        if (!p.line(line.substr(first))) {
            result.error = ScriptError{number, p.error};
            // The lines already parsed are dropped, so a caller gets either the whole script or
            // the first error, not a part it could start to run.
            result.lines.clear();
            return result;
        }
        result.lines.push_back(std::move(p.out));
    }
    return result;
}

}  // namespace pc::display
