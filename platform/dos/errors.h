// SPDX-License-Identifier: MIT
// DOS error codes as int 21h reports them in AX with the carry flag set, and
// the two conversions every service uses: host errno -> DOS error, and DOS
// error -> the C library's error number (with its message text).
#pragma once
#include <cstdint>

namespace pc::dos {

enum class Err : uint16_t {
    None = 0x00,
    InvalidFunction = 0x01,
    FileNotFound = 0x02,
    PathNotFound = 0x03,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    InsufficientMemory = 0x08,
    InvalidAccess = 0x0C,
    InvalidData = 0x0D,
    InvalidDrive = 0x0F,
    RemoveCurrentDir = 0x10,
    NotSameDevice = 0x11,
    NoMoreFiles = 0x12,
    WriteProtect = 0x13,
    NotReady = 0x15,
    SeekError = 0x19,
    WriteFault = 0x1D,
    ReadFault = 0x1E,
    GeneralFailure = 0x1F,
    DiskFull = 0x27,
    FileExists = 0x50,
    CannotMake = 0x52,
};

// Host errno (positive) -> the DOS error a DOS kernel would report for the
// same condition. Callers that know better (for example "make directory" on
// an existing name, which DOS reports as access denied) adjust the result.
Err from_errno(int host_errno);

// DOS error -> the DOS C library's error number (pc::EC_*).
int to_c_errno(Err e);

// The DOS C library's message for a C error number ("No such file or
// directory", ...); "Unknown error" for numbers it has no text for.
const char* c_error_text(int c_errno);

}  // namespace pc::dos
