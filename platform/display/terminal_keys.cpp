// SPDX-License-Identifier: MIT
#include "display/terminal_keys.h"

#include <algorithm>

namespace pc::input {
namespace {

using Out = std::vector<TerminalEvent>;

constexpr char kEsc = 0x1B;
// A sequence or string longer than this is not a key: it is dropped even
// before it ends, and the rest of it up to its end skipped.
constexpr std::size_t kLongest = 4096;

// rxvt's cursor keys with a modifier: final bytes 'a' to 'd'.
constexpr GreyKey kRxvtArrows[] = {GreyKey::up, GreyKey::down, GreyKey::right, GreyKey::left};

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the UTF-8 character a lead byte starts; 0 for a byte that
// cannot start one.
std::size_t utf8_length(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// The numbers of a CSI's parameters ("1;5" -> 1, 5); an empty field is 0,
// sub-parameters after ':' are left out.
std::vector<unsigned> numbers(std::string_view p) {
    std::vector<unsigned> out{0};
    bool sub = false;
    for (char c : p) {
        if (c == ';') {
            out.push_back(0);
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9' && !sub) {
            out.back() = std::min(out.back() * 10 + static_cast<unsigned>(c - '0'), 100000u);
        }
    }
    return out;
}

// The modifier bits of an xterm modifier parameter (1 + bits; Meta as Alt;
// the lock bits some terminals add are left out).
unsigned modifier_bits(unsigned param) {
    if (param < 2) return 0;
    const unsigned m = param - 1;
    return (m & (kShift | kAlt | kCtrl)) | ((m & 8) ? kAlt : 0u);
}

// The keys of CSI n ~ (also rxvt's CSI n ^ and CSI n @).
bool tilde_key(unsigned n, GreyKey* g) {
    switch (n) {
    case 1: case 7: *g = GreyKey::home; return true;
    case 2: *g = GreyKey::ins; return true;
    case 3: *g = GreyKey::del; return true;
    case 4: case 8: *g = GreyKey::end; return true;
    case 5: *g = GreyKey::pgup; return true;
    case 6: *g = GreyKey::pgdn; return true;
    case 11: case 12: case 13: case 14: case 15:
        *g = static_cast<GreyKey>(static_cast<int>(GreyKey::f1) + static_cast<int>(n - 11));
        return true;
    case 17: case 18: case 19: case 20: case 21:
        *g = static_cast<GreyKey>(static_cast<int>(GreyKey::f6) + static_cast<int>(n - 17));
        return true;
    case 23: *g = GreyKey::f11; return true;
    case 24: *g = GreyKey::f12; return true;
    default: return false;
    }
}

// The final byte of CSI 1;m X or SS3 X for the cursor keys, Home, End, the
// keypad's centre and F1 to F4.
bool letter_key(char f, GreyKey* g) {
    switch (f) {
    case 'A': *g = GreyKey::up; return true;
    case 'B': *g = GreyKey::down; return true;
    case 'C': *g = GreyKey::right; return true;
    case 'D': *g = GreyKey::left; return true;
    case 'H': *g = GreyKey::home; return true;
    case 'F': *g = GreyKey::end; return true;
    case 'E': case 'G': *g = GreyKey::centre; return true;
    case 'P': *g = GreyKey::f1; return true;
    case 'Q': *g = GreyKey::f2; return true;
    case 'R': *g = GreyKey::f3; return true;
    case 'S': *g = GreyKey::f4; return true;
    default: return false;
    }
}

// A character key reported with its modifiers (xterm's CSI 27;m;c ~, the
// CSI c;m u form): what the PC gives for it.
std::optional<KeyWord> character_key(unsigned code, unsigned mods) {
    const bool alt = (mods & kAlt) != 0, ctrl = (mods & kCtrl) != 0;
    if (alt && ctrl) return std::nullopt;
    switch (code) {
    case 13: return key_word(scan::enter, 13);
    case 9: return key_word(scan::tab, 9);
    case 27: return key_word(scan::esc, 27);
    case 8: case 127: return key_word(scan::bksp, 8);
    default: break;
    }
    if (code < 0x80 && is_letter(static_cast<unsigned char>(code))) {
        if (alt) return alt_key(static_cast<char>(code));
        if (ctrl) return ctrl_key(static_cast<char>(code));
    }
    if (alt || ctrl) return std::nullopt;
    if (const auto c = cp437_from_unicode(static_cast<char32_t>(code))) return key_for_char(*c);
    return std::nullopt;
}

}  // namespace

std::span<const KeyCapability> key_capabilities() {
    static constexpr KeyCapability kCaps[] = {
        {"kcuu1", GreyKey::up, 0},    {"kcud1", GreyKey::down, 0},  {"kcub1", GreyKey::left, 0},
        {"kcuf1", GreyKey::right, 0}, {"khome", GreyKey::home, 0},  {"kend", GreyKey::end, 0},
        {"kpp", GreyKey::pgup, 0},    {"knp", GreyKey::pgdn, 0},    {"kich1", GreyKey::ins, 0},
        {"kdch1", GreyKey::del, 0},   {"kf1", GreyKey::f1, 0},      {"kf2", GreyKey::f2, 0},
        {"kf3", GreyKey::f3, 0},      {"kf4", GreyKey::f4, 0},      {"kf5", GreyKey::f5, 0},
        {"kf6", GreyKey::f6, 0},      {"kf7", GreyKey::f7, 0},      {"kf8", GreyKey::f8, 0},
        {"kf9", GreyKey::f9, 0},      {"kf10", GreyKey::f10, 0},    {"kf11", GreyKey::f11, 0},
        {"kf12", GreyKey::f12, 0},    {"ka1", GreyKey::home, 0},    {"ka3", GreyKey::pgup, 0},
        {"kb2", GreyKey::centre, 0},  {"kc1", GreyKey::end, 0},     {"kc3", GreyKey::pgdn, 0},
        {"kbeg", GreyKey::centre, 0}, {"kLFT", GreyKey::left, kShift}, {"kRIT", GreyKey::right, kShift},
        {"kHOM", GreyKey::home, kShift}, {"kEND", GreyKey::end, kShift}, {"kPRV", GreyKey::pgup, kShift},
        {"kNXT", GreyKey::pgdn, kShift}, {"kIC", GreyKey::ins, kShift},  {"kDC", GreyKey::del, kShift},
    };
    return kCaps;
}

void TerminalDecoder::declare(std::string sequence, GreyKey key, unsigned mods) {
    if (sequence.size() < 2 || sequence[0] != kEsc) return;
    for (auto& [s, k] : declared_)
        if (s == sequence) return;  // the first declaration of a sequence holds
    declared_.emplace_back(std::move(sequence), std::make_pair(key, mods));
}

void TerminalDecoder::feed(std::string_view bytes) { buf_.append(bytes); }

void TerminalDecoder::key(KeyWord k, Out& out) {
    TerminalEvent e;
    e.kind = TerminalEvent::Kind::key;
    e.key = k;
    out.push_back(e);
}

void TerminalDecoder::grey(GreyKey g, unsigned mods, Out& out) {
    if (const auto k = pc_key(g, mods)) key(*k, out);
    else ++dropped_;
}

std::vector<TerminalEvent> TerminalDecoder::take(bool timed_out) {
    Out out;
    std::size_t at = 0;
    while (at < buf_.size()) {
        // Units are decoded from the front; the consumed bytes go at the end.
        std::string_view rest(buf_);
        rest.remove_prefix(at);
        buf_view_ = rest;
        const std::size_t n = unit(timed_out, out);
        if (n == 0) break;
        at += n;
    }
    buf_.erase(0, at);
    buf_view_ = {};
    return out;
}

// One unit at the front of the bytes not yet decoded.
std::size_t TerminalDecoder::unit(bool timed_out, Out& out) {
    const std::string_view s = buf_view_;
    const auto b = static_cast<unsigned char>(s[0]);
    if (skipping_) {
        // The rest of an overlong string or sequence, up to its end.
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == 0x07 || (c >= 0x40 && c <= 0x7E && !in_string_) ||
                (c == '\\' && i > 0 && s[i - 1] == kEsc)) {
                skipping_ = false;
                return i + 1;
            }
        }
        return s.size();
    }
    if (b == static_cast<unsigned char>(kEsc)) {
        if (!pasting_) return escape(timed_out, out);
        // Inside a paste only its end counts; a lone ESC (nothing after it,
        // so no end is on its way) ends a paste whose end got lost.
        Out inner;
        const bool was = pasting_;
        const std::size_t n = escape(timed_out, inner);
        if (n == 1 && s.size() == 1 && timed_out && was && pasting_) {
            pasting_ = false;
            key(key_word(scan::esc, 27), out);
            return 1;
        }
        if (!inner.empty()) dropped_ += inner.size();
        return n;
    }
    if (pasting_) {
        if (b == '\t') {
            key(key_word(scan::tab, 9), out);
            return 1;
        }
        if (b < 0x20 || b == 0x7F) {
            ++dropped_;  // a pasted newline must not answer a question
            return 1;
        }
        return text(timed_out, out);
    }
    switch (b) {
    case 0x0C: {
        TerminalEvent e;
        e.kind = TerminalEvent::Kind::redraw;
        out.push_back(e);
        return 1;
    }
    case '\r':
    case '\n': key(key_word(scan::enter, 13), out); return 1;
    case '\t': key(key_word(scan::tab, 9), out); return 1;
    case 0x08:
    case 0x7F: key(key_word(scan::bksp, 8), out); return 1;
    default: break;
    }
    if (b >= 1 && b <= 26) {
        key(ctrl_key(static_cast<char>('a' + b - 1)), out);
        return 1;
    }
    if (b < 0x20) {
        ++dropped_;
        return 1;
    }
    return text(timed_out, out);
}

// One character of text (UTF-8): the key that types it in code page 437,
// or nothing for a character the code page lacks or a malformed byte.
std::size_t TerminalDecoder::text(bool timed_out, Out& out) {
    const std::string_view s = buf_view_;
    const std::size_t len = utf8_length(static_cast<unsigned char>(s[0]));
    if (len == 0) {
        ++dropped_;
        return 1;
    }
    if (s.size() < len) {
        // The rest of the character may be on its way.
        for (std::size_t i = 1; i < s.size(); ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                ++dropped_;
                return 1;
            }
        if (!timed_out) return 0;
        ++dropped_;
        return s.size();
    }
    for (std::size_t i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            ++dropped_;
            return 1;
        }
    const auto codes = cp437_from_utf8(s.substr(0, len));
    if (codes && codes->size() == 1) key(key_for_char((*codes)[0]), out);
    else ++dropped_;
    return len;
}

// A unit that starts with ESC.
std::size_t TerminalDecoder::escape(bool timed_out, Out& out) {
    const std::string_view s = buf_view_;
    // The terminal type's own sequences first: the longest that is there.
    std::size_t best = 0;
    bool longer_possible = false;
    std::pair<GreyKey, unsigned> best_key{};
    for (const auto& [seq, k] : declared_) {
        if (s.size() >= seq.size()) {
            if (seq.size() > best && s.compare(0, seq.size(), seq) == 0) {
                best = seq.size();
                best_key = k;
            }
        } else if (seq.compare(0, s.size(), s) == 0) {
            longer_possible = true;
        }
    }
    if (longer_possible && !timed_out) return 0;
    if (best > 0) {
        grey(best_key.first, best_key.second, out);
        return best;
    }
    return escape_at(0, 0, timed_out, out);
}

// The escape at s[at] (0, or 1 behind an ESC that stands for Alt), with the
// modifiers that prefix gave.
std::size_t TerminalDecoder::escape_at(std::size_t at, unsigned mods, bool timed_out, Out& out) {
    const std::string_view s = buf_view_;
    if (s.size() == at + 1) {
        if (!timed_out) return 0;
        key(key_word(scan::esc, 27), out);
        return 1;
    }
    const auto c = static_cast<unsigned char>(s[at + 1]);
    switch (c) {
    case '[': return csi(at + 2, mods, timed_out, out);
    case 'O': return ss3(at, mods, timed_out, out);
    case ']': case '^': case '_': return string(at + 2, timed_out);
    case 'P': case 'X':
        // DCS and SOS, unless the ESC and the letter came alone: Alt+P, Alt+X.
        if (s.size() == at + 2) {
            if (!timed_out) return 0;
            if (mods == 0) key(alt_key(static_cast<char>(c)), out);
            else ++dropped_;
            return at + 2;
        }
        return string(at + 2, timed_out);
    default: break;
    }
    if (c == static_cast<unsigned char>(kEsc)) {
        if (at == 0) {
            // ESC as Alt before a key's sequence (ESC ESC [ A: Alt+Up); ESC
            // ESC with anything else after it is the ESC key, then the rest.
            if (s.size() == 2) {
                if (!timed_out) return 0;
                key(key_word(scan::esc, 27), out);
                return 1;
            }
            const auto d = static_cast<unsigned char>(s[2]);
            if (d == '[' || d == 'O') return escape_at(1, kAlt, timed_out, out);
        }
        key(key_word(scan::esc, 27), out);
        return at + 1;
    }
    if (at == 0 && is_letter(c)) {
        key(alt_key(static_cast<char>(c)), out);
        return 2;
    }
    // Alt with a digit, a sign, a control character or a character beyond
    // ASCII: no key of the PC's.
    ++dropped_;
    if (c >= 0x80) {
        const std::size_t len = utf8_length(c);
        if (len == 0) return at + 2;
        if (s.size() < at + 1 + len && !timed_out) return 0;
        return std::min(s.size(), at + 1 + len);
    }
    return at + 2;
}

// SS3: ESC O, optional parameter digits (old xterms' ESC O 2 P), one byte.
std::size_t TerminalDecoder::ss3(std::size_t at, unsigned mods, bool timed_out, Out& out) {
    const std::string_view s = buf_view_;
    std::size_t i = at + 2;
    if (i == s.size()) {
        if (!timed_out) return 0;
        if (at == 0) key(alt_key('O'), out);
        else ++dropped_;
        return i;
    }
    const std::size_t params = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == s.size()) {
        if (!timed_out) return 0;
        ++dropped_;
        return i;
    }
    const auto f = static_cast<unsigned char>(s[i]);
    if (f < 0x40 || f > 0x7E) {
        ++dropped_;
        return i;
    }
    const unsigned m = mods | modifier_bits(numbers(s.substr(params, i - params))[0]);
    GreyKey g;
    if (letter_key(static_cast<char>(f), &g)) {
        grey(g, m, out);
    } else if (f >= 'a' && f <= 'd') {
        // rxvt: Ctrl with the cursor keys.
        grey(kRxvtArrows[f - 'a'], m | kCtrl, out);
    } else if (f == 'M') {
        if (m & (kAlt | kCtrl)) ++dropped_;
        else key(key_word(scan::enter, 13), out);
    } else if (static constexpr std::string_view kPad = "*+,-./0123456789"; f >= 'j' && f <= 'y') {
        // The keypad in application mode: its characters.
        if (m & (kAlt | kCtrl)) ++dropped_;
        else key(key_for_char(static_cast<uint8_t>(kPad[f - 'j'])), out);
    } else if (f == 'X' && !(m & (kAlt | kCtrl))) {
        key(key_for_char('='), out);
    } else {
        ++dropped_;
    }
    return i + 1;
}

// OSC, DCS, APC, PM or SOS from `start` (behind the introducer) up to BEL
// or ST: dropped whole.
std::size_t TerminalDecoder::string(std::size_t start, bool timed_out) {
    const std::string_view s = buf_view_;
    for (std::size_t i = start; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0x07) {
            ++dropped_;
            return i + 1;
        }
        if (c == static_cast<unsigned char>(kEsc) && i + 1 < s.size() && s[i + 1] == '\\') {
            ++dropped_;
            return i + 2;
        }
    }
    if (s.size() - start > kLongest) {
        ++dropped_;
        skipping_ = in_string_ = true;
        return s.size();
    }
    if (!timed_out) return 0;
    ++dropped_;
    return s.size();
}

// CSI from `start` (behind ESC [).
std::size_t TerminalDecoder::csi(std::size_t start, unsigned mods, bool timed_out, Out& out) {
    const std::string_view s = buf_view_;
    std::size_t i = start;
    if (i == s.size()) {
        if (!timed_out) return 0;
        ++dropped_;  // Alt+[: no key of the PC's
        return i;
    }
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (s[i] == '[') {
        if (i + 1 == s.size()) {
            if (!timed_out) return 0;
            ++dropped_;
            return s.size();
        }
        const char f = s[i + 1];
        if (f >= 'A' && f <= 'E') grey(static_cast<GreyKey>(static_cast<int>(GreyKey::f1) + (f - 'A')), mods, out);
        else ++dropped_;
        return i + 2;
    }
    // A mouse report in the X10 form: ESC [ M and three bytes.
    if (s[i] == 'M' && x10_mouse_) {
        if (s.size() < i + 4) {
            if (!timed_out) return 0;
            ++dropped_;
            return s.size();
        }
        TerminalEvent e;
        e.kind = TerminalEvent::Kind::mouse;
        e.button = static_cast<unsigned char>(s[i + 1]) - 32;
        e.col = static_cast<unsigned char>(s[i + 2]) - 33;
        e.row = static_cast<unsigned char>(s[i + 3]) - 33;
        e.press = (e.button & 3) != 3;
        if (e.button < 0 || e.col < 0 || e.row < 0) ++dropped_;
        else if (!pasting_) out.push_back(e);
        return i + 4;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
    const std::size_t inter = j;
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) ++j;
    if (j == s.size()) {
        if (j - start > kLongest) {
            ++dropped_;
            skipping_ = true;
            in_string_ = false;
            return j;
        }
        if (!timed_out) return 0;
        ++dropped_;
        return j;
    }
    const auto f = static_cast<unsigned char>(s[j]);
    if (f < 0x40 || f > 0x7E) {
        // Not a sequence after all: what came is dropped, the byte that
        // broke it is taken on its own.
        ++dropped_;
        return j;
    }
    const std::string_view params = s.substr(i, inter - i);
    const bool plain = inter == j;  // no intermediate bytes
    const std::size_t end = j + 1;
    if (!params.empty() && params[0] == '<' && (f == 'M' || f == 'm') && plain) {
        const auto v = numbers(params.substr(1));
        if (v.size() != 3 || v[1] == 0 || v[2] == 0) {
            ++dropped_;
            return end;
        }
        TerminalEvent e;
        e.kind = TerminalEvent::Kind::mouse;
        e.button = static_cast<int>(std::min(v[0], 255u));
        e.col = static_cast<int>(v[1]) - 1;
        e.row = static_cast<int>(v[2]) - 1;
        e.press = f == 'M';
        if (!pasting_) out.push_back(e);
        return end;
    }
    if (!plain || (!params.empty() && params[0] >= 0x3C)) {
        ++dropped_;  // private sequences: replies and reports, no keys
        return end;
    }
    const auto v = numbers(params);
    const unsigned first = v[0];
    const unsigned m = mods | (v.size() >= 2 ? modifier_bits(v[1]) : 0u);
    GreyKey g;
    if (f == '~') {
        if (first == 200) {
            pasting_ = true;
        } else if (first == 201) {
            pasting_ = false;
        } else if (first == 27 && v.size() >= 3) {
            if (const auto k = character_key(v[2], m)) key(*k, out);
            else ++dropped_;
        } else if (tilde_key(first, &g)) {
            grey(g, m, out);
        } else {
            ++dropped_;
        }
        return end;
    }
    if (f == '^' || f == '@') {
        // rxvt: Ctrl (and Shift) with the keys of CSI n ~.
        if (tilde_key(first, &g)) grey(g, m | kCtrl | (f == '@' ? kShift : 0u), out);
        else ++dropped_;
        return end;
    }
    if (f == 'u') {
        if (const auto k = character_key(first, m)) key(*k, out);
        else ++dropped_;
        return end;
    }
    if (f == 'Z') {
        key(key_word(scan::tab, 9), out);  // Shift+Tab
        return end;
    }
    if (f >= 'a' && f <= 'd' && params.empty()) {
        // rxvt: Shift with the cursor keys.
        grey(kRxvtArrows[f - 'a'], m | kShift, out);
        return end;
    }
    if (first <= 1 && letter_key(static_cast<char>(f), &g)) {
        grey(g, m, out);
        return end;
    }
    ++dropped_;
    return end;
}

}  // namespace pc::input
