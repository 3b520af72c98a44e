// SPDX-License-Identifier: MIT
#include "terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <map>

namespace termtest {

std::string capability(const std::string& term, const std::string& cap) {
    // Each type's entry is read once and kept; the entry in use before is
    // put back after each question.
    static std::map<std::string, TERMINAL*> types;
    TERMINAL* before = cur_term;
    auto it = types.find(term);
    if (it == types.end()) {
        int err = 0;
        TERMINAL* t = setupterm(term.c_str(), -1, &err) == OK ? cur_term : nullptr;
        it = types.emplace(term, t).first;
    }
    std::string out;
    if (it->second) {
        set_curterm(it->second);
        const char* s = tigetstr(cap.c_str());
        if (s && s != reinterpret_cast<char*>(-1)) out = s;
    }
    set_curterm(before);
    return out;
}

}  // namespace termtest
