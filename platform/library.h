// SPDX-License-Identifier: MIT
// Shared libraries loaded when a part first needs them, not when the program
// starts: SDL when the window opens, ncurses when the terminal display is
// chosen, libpng when the first screen shot is written. A run that needs
// none of them (a headless script) maps none of them, and the dynamic
// linker has none of their symbols to bind at start.
//
// A part lists the symbols it uses in an X-macro, functions and data alike,
// and declares a table of them with PC_LIBRARY_TABLE:
//
//   #define FOO_SYMBOLS(X) X(foo_open) X(foo_count)
//   PC_LIBRARY_TABLE(FooLibrary, foo, "libfoo", "libfoo.so.1", FOO_SYMBOLS)
//
// foo() loads the library and looks every name up on its first call (the
// library, once loaded, stays); foo().foo_open is then the function and
// foo().foo_count the address of the variable. foo().loaded is false when
// the library is missing or lacks one of the names, and foo().error says
// which, for the part to report through its usual failure path.
#pragma once
#include <string>

namespace pc {

class Library {
public:
    // Loads `soname`; `what` names it in the error ("libfoo cannot be
    // loaded: ...", "libfoo lacks foo_open").
    Library(const char* what, const char* soname);
    // The address of `name`, or null (the error then names it).
    void* symbol(const char* name);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    const char* what_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace pc

#define PC_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define PC_LIBRARY_FIND(name) t.name = reinterpret_cast<decltype(&::name)>(lib.symbol(#name));

#define PC_LIBRARY_TABLE(Table, getter, what, soname, SYMBOLS) \
    struct Table {                                             \
        SYMBOLS(PC_LIBRARY_MEMBER)                             \
        bool loaded = false;                                   \
        std::string error;                                     \
    };                                                         \
    const Table& getter() {                                    \
        static const Table table = [] {                        \
            Table t;                                           \
            ::pc::Library lib(what, soname);                   \
            if (lib.ok()) { SYMBOLS(PC_LIBRARY_FIND) }         \
            t.loaded = lib.ok();                               \
            t.error = lib.error();                             \
            return t;                                          \
        }();                                                   \
        return table;                                          \
    }
