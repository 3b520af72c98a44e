// SPDX-License-Identifier: MIT
#include "library.h"

#include <dlfcn.h>

namespace pc {

Library::Library(const char* what, const char* soname) : what_(what) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = ::dlerror();
        // dlerror may return null, from which no string can be built.
        error_ = std::string(what) + " cannot be loaded: " + (e ? e : soname);
    }
}

void* Library::symbol(const char* name) {
    // On glibc a null handle means RTLD_DEFAULT, and dlsym would search the whole process.
    if (!handle_) return nullptr;
    void* p = ::dlsym(handle_, name);
    // The first error is kept.
    if (!p && error_.empty()) error_ = std::string(what_) + " lacks " + name;
    return p;
}

}  // namespace pc
