// SPDX-License-Identifier: MIT
// int 21h, int 13h and the drive readiness seam, on top of the DOS machine.
#include <cstring>
#include <memory>
#include <string>

#include "dos/machine.h"
#include "dos/names.h"
#include "hooks.h"

namespace pc::hooks {

void install_dos(const Settings& s) {
    dos::install_machine(std::make_unique<dos::Machine>(dos::config_from_settings(s)));
}
void reset_dos() { dos::install_machine(nullptr); }
void end_dos() { dos::end_of_run(); }

namespace {

using dos::Err;

// An ASCIZ argument. Longer than DOS's 128 bytes is refused as a whole by the
// services (never cut), so the read stops a little beyond that.
bool asciz(const uint8_t* p, std::string& out) {
    if (!p) return false;
    const char* s = reinterpret_cast<const char*>(p);
    out.assign(s, strnlen(s, 256));  // over-long: resolution refuses it
    return true;
}

void ok(REGS& out) { out.x.cflag = 0; }
void err(REGS& out, Err e) {
    out.x.ax = static_cast<uint16_t>(e);
    out.x.cflag = 1;
}
template <class T>
bool check(REGS& out, const dos::Result<T>& r) {
    if (r.ok()) { ok(out); return true; }
    err(out, r.err);
    return false;
}
void status(REGS& out, Err e) {
    if (e == Err::None) { ok(out); out.x.ax = 0; }
    else err(out, e);
}

}  // namespace

void int21(const REGS& in, REGS& out, SREGS& seg) {
    auto& m = dos::machine();
    std::string path, path2;
    uint8_t* dsdx = seg.ds ? seg.ds + in.x.dx : nullptr;
    switch (in.h.ah) {
    case 0x65:
        // Country-dependent capitalization: AL 20h the character in DL, 22h
        // the zero-terminated text at DS:DX, by the same table the file
        // names are upper-cased by (code page 437's capitals where it has
        // them), so that a name shows as it will be made and found.
        if (in.h.al == 0x20) {
            out.h.dl = dos::upper_437(static_cast<unsigned char>(in.h.dl));
            ok(out);
        } else if (in.h.al == 0x22 && dsdx) {
            for (uint8_t* p = dsdx; *p; ++p) *p = dos::upper_437(*p);
            ok(out);
        } else {
            err(out, Err::InvalidFunction);
        }
        return;
    case 0x0E:  // select disk: DL 0 = A
        m.select_drive(in.h.dl);
        out.h.al = dos::kDrives;
        ok(out);
        return;
    case 0x19:  // current disk
        out.h.al = static_cast<uint8_t>(m.current_drive());
        ok(out);
        return;
    case 0x1A:  // set DTA to DS:DX
        if (dsdx) m.set_dta(dsdx);
        ok(out);
        return;
    case 0x2F:  // DTA as ES:BX
        seg.es = m.dta();
        out.x.bx = 0;
        ok(out);
        return;
    case 0x36: {  // free space: DL 0 = default, 1 = A
        int d = in.h.dl ? in.h.dl - 1 : m.current_drive();
        auto r = m.disk_free(d);
        if (!r.ok()) { out.x.ax = 0xFFFF; ok(out); return; }
        out.x.ax = r.value.sectors_per_cluster;
        out.x.bx = r.value.avail_clusters;
        out.x.cx = r.value.bytes_per_sector;
        out.x.dx = r.value.total_clusters;
        ok(out);
        return;
    }
    case 0x39: case 0x3A: case 0x3B: case 0x41: case 0x3C: case 0x3D: case 0x5B: case 0x4E:
    case 0x56: case 0x43:
        if (!asciz(dsdx, path)) { err(out, Err::PathNotFound); return; }
        break;
    default: break;
    }

    switch (in.h.ah) {
    case 0x39: status(out, m.mkdir(path)); return;
    case 0x3A: status(out, m.rmdir(path)); return;
    case 0x3B: status(out, m.chdir(path)); return;
    case 0x41: status(out, m.unlink(path)); return;
    case 0x3C: { auto r = m.create(path, in.x.cx); if (check(out, r)) out.x.ax = r.value; return; }
    case 0x5B: { auto r = m.create_new(path, in.x.cx); if (check(out, r)) out.x.ax = r.value; return; }
    case 0x3D: { auto r = m.open(path, in.h.al); if (check(out, r)) out.x.ax = r.value; return; }
    case 0x3E: status(out, m.close(in.x.bx)); return;
    case 0x3F:
    case 0x40: {
        if (!dsdx && in.x.cx) { err(out, Err::InvalidData); return; }
        auto r = in.h.ah == 0x3F ? m.read(in.x.bx, dsdx, in.x.cx) : m.write(in.x.bx, dsdx, in.x.cx);
        if (check(out, r)) out.x.ax = r.value;
        return;
    }
    case 0x42: {
        int32_t off = static_cast<int32_t>((static_cast<uint32_t>(in.x.cx) << 16) | in.x.dx);
        auto r = m.seek(in.x.bx, off, in.h.al);
        if (check(out, r)) { out.x.ax = r.value & 0xFFFF; out.x.dx = r.value >> 16; }
        return;
    }
    case 0x43:
        if (in.h.al != 0) { err(out, Err::InvalidFunction); return; }
        {
            auto r = m.get_attr(path);
            if (check(out, r)) { out.x.cx = r.value; out.x.ax = r.value; }
        }
        return;
    case 0x47: {  // current directory of DL (0 = default) into DS:SI, 64 bytes
        int d = in.h.dl ? in.h.dl - 1 : m.current_drive();
        auto r = m.current_dir(d);
        if (!check(out, r)) return;
        if (!seg.ds) { err(out, Err::InvalidData); return; }
        uint8_t* buf = seg.ds + in.x.si;
        std::size_t n = std::min<std::size_t>(r.value.size(), 63);
        std::memcpy(buf, r.value.data(), n);
        buf[n] = 0;
        out.x.ax = 0x0100;
        return;
    }
    case 0x4E: status(out, m.find_first(path, in.x.cx, m.dta())); return;
    case 0x4F: status(out, m.find_next(m.dta())); return;
    case 0x56:
        if (!asciz(seg.es ? seg.es + in.x.di : nullptr, path2)) { err(out, Err::PathNotFound); return; }
        status(out, m.rename(path, path2));
        return;
    default: err(out, Err::InvalidFunction); return;
    }
}

void int13(const REGS& in, REGS& out, SREGS&) {
    // Units count the drive letters from 0 = A:, so that a probe of unit
    // "drive number - 1" asks about that drive whatever its letter; the hard
    // disk numbers 80h and up reach C: and the letters after it as well.
    int drive = 0;  // 1 = A
    if (in.h.dl < dos::kDrives) drive = in.h.dl + 1;
    else if (in.h.dl >= 0x80 && in.h.dl < 0x80 + dos::kDrives - 2) drive = in.h.dl - 0x80 + 3;
    if (in.h.ah != 0x00 && in.h.ah != 0x04) {
        out.h.ah = 0x01;  // invalid command
        out.x.cflag = 1;
        return;
    }
    if (drive && drive_ready(drive)) {
        out.h.ah = 0x00;
        out.x.cflag = 0;
    } else {
        out.h.ah = 0x80;  // timeout: not ready
        out.x.cflag = 1;
    }
}

bool drive_ready(int drive) { return dos::machine().ready(drive - 1); }

uint16_t open_settings_file(const char* name, uint16_t* handle) {
    auto r = dos::machine().open_settings_file(name ? name : "");
    if (!r.ok()) return static_cast<uint16_t>(r.err);
    *handle = r.value;
    return 0;
}

}  // namespace pc::hooks

namespace pc {

std::string trash_refusal() { return dos::machine().take_trash_refusal(); }

}  // namespace pc
