// SPDX-License-Identifier: MIT
#include "dos/errors.h"

#include <cerrno>

#include "pc/dos.h"

namespace pc::dos {

Err from_errno(int e) {
    switch (e) {
    case 0: return Err::None;
    case ENOENT: return Err::FileNotFound;
    case ENOTDIR:
    case ELOOP:          // a symlink the confined lookup refused
    case EXDEV:          // the lookup tried to leave the drive
    case ENAMETOOLONG: return Err::PathNotFound;
    case EMFILE:
    case ENFILE: return Err::TooManyOpenFiles;
    case EBADF: return Err::InvalidHandle;
    case EEXIST: return Err::FileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Err::DiskFull;
    case EROFS: return Err::WriteProtect;
    case ENOMEM: return Err::InsufficientMemory;
    case ENOSYS:
    case EINVAL: return Err::InvalidFunction;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    // A network or FUSE file system that lost its server or daemon: the
    // drive is not ready, which is not the same as a missing file.
    case EIO:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ESTALE: return Err::NotReady;
    default: return Err::AccessDenied;  // EACCES, EPERM, EBUSY, EISDIR, ENOTEMPTY, ...
    }
}

int to_c_errno(Err e) {
    switch (e) {
    case Err::None: return 0;
    case Err::FileNotFound:
    case Err::PathNotFound:
    case Err::InvalidDrive:
    case Err::NoMoreFiles: return EC_NOENT;
    case Err::TooManyOpenFiles: return EC_MFILE;
    case Err::InvalidHandle: return EC_BADF;
    case Err::InsufficientMemory: return EC_NOMEM;
    case Err::NotSameDevice: return EC_XDEV;
    case Err::FileExists: return EC_EXIST;
    case Err::DiskFull: return EC_NOSPC;
    case Err::AccessDenied:
    case Err::RemoveCurrentDir:
    case Err::WriteProtect:
    case Err::NotReady:
    case Err::SeekError:
    case Err::WriteFault:
    case Err::ReadFault:
    case Err::GeneralFailure:
    case Err::CannotMake: return EC_ACCES;
    default: return EC_INVAL;  // invalid function, access code, data
    }
}

// The result points to a string literal: it stays valid for the whole run and must be neither
// freed nor written to.
const char* c_error_text(int n) {
    switch (n) {
    case 0: return "Error 0";
    case EC_NOENT: return "No such file or directory";
    case EC_2BIG: return "Arg list too long";
    case EC_NOEXEC: return "Exec format error";
    case EC_BADF: return "Bad file number";
    case EC_NOMEM: return "Not enough core";
    case EC_ACCES: return "Permission denied";
    case EC_EXIST: return "File exists";
    case EC_XDEV: return "Cross-device link";
    case EC_INVAL: return "Invalid argument";
    case EC_MFILE: return "Too many open files";
    case EC_NOSPC: return "No space left on device";
    case EC_DOM: return "Math argument";
    case EC_RANGE: return "Result too large";
    case EC_DEADLOCK: return "Resource deadlock would occur";
    default: return "Unknown error";
    }
}

}  // namespace pc::dos
