// SPDX-License-Identifier: MIT
// InpDrive: the drive prompt. Edits the two-character drive field until its
// first character is a drive letter, makes it X: in upper case, puts it on
// work_str and selects the drive. A drive that does not answer the disk
// probe is asked for ("Mount Diskette In Drive", at most three times); the
// drive is then measured (DriveSet) and accepted when DOS makes it current.
// A drive DOS refuses shows "*:" and is edited again. ESC in the field, or
// ESC / both buttons at the diskette request, leave ilen 0.
#include "dirassist.h"

namespace {

constexpr int kProbes = 6;  // verifies per probe

// Verifies sector 2 of cylinder 0, head 0 on the drive's BIOS unit, then
// resets the disk system of the unit. Ready when the verify reported 00h or
// 01h in AH.
bool verify_and_reset(uint16_t drive) {
    inregs.h.ah = 0x04;
    inregs.h.al = 1;
    inregs.h.ch = 0;
    inregs.h.cl = 2;
    inregs.h.dh = 0;
    inregs.h.dl = static_cast<uint8_t>(drive - 1);
    pc::int86(0x13, &inregs, &outregs);
    const uint8_t status = outregs.h.ah;
    inregs.h.ah = 0x00;
    inregs.h.dl = static_cast<uint8_t>(drive - 1);
    pc::int86(0x13, &inregs, &outregs);
    return status == 0x00 || status == 0x01;
}

void reset_unit(uint16_t drive) {
    inregs.h.ah = 0x00;
    inregs.h.dl = static_cast<uint8_t>(drive - 1);
    pc::int86(0x13, &inregs, &outregs);
}

bool probe(uint16_t drive) {
    for (int i = 0; i < kProbes; ++i)
        if (verify_and_reset(drive)) return true;
    return false;
}

void clear_window() { SetArea(18, 245, 621, 443, bclr); }

// The diskette request; false when the user cancels it.
bool mount_request(const char* field) {
    clear_window();
    pc::_settextposition(23, 29);
    writString("Mount Diskette In Drive", tclr, page);
    pc::_settextposition(23, 53);
    writString(field, tclr, page);
    InpMes(26, 0, "Any Key To Continue");

    MouseCursorOn();
    MouseGetStatus();
    MouseCursorOff();
    if (m2 != 0) MouseRelease();  // one click, one answer
    bool go_on;
    if (m2 != 0) {
        go_on = m2 != 3;
    } else {
        ch = ReadKey();
        go_on = ch != 27;
    }
    if (go_on) clear_window();
    return go_on;
}

void show_field(const char* field, int16_t row, int16_t col, int16_t colour) {
    pc::_settextposition(row, col);
    writString(field, colour, page);
}

void select_drive(uint16_t drive) {
    unsigned drives;
    pc::_dos_setdrive(drive, &drives);
}

}  // namespace

void InpDrive(char* field, int16_t msg_row, int16_t clear_col, int16_t clear_len,
              int16_t msg_col, int16_t field_row, int16_t field_col, const char* msg) {
    ClrArea(msg_row, clear_col, bclr, clear_len);
    InpMes(msg_row, msg_col, msg);

    for (;;) {
        show_field(field, field_row, field_col, tclr);
        pc::_settextposition(field_row, field_col);
        StrAll(new_, field, 2, 2, field_row, field_col, 1, 2, 1, 0, tclr, htclr, 12);
        // ESC (ilen and l both 0). A blank field accepted with Enter is no
        // drive letter and is edited again below.
        if (ilen == 0 && l == 0) {
            StrBlank(field, 1, 2);
            show_field(field, field_row, field_col, bclr);
            return;
        }

        ToUpCase(field);
        const int16_t number = DriveNumber(field[0]);
        if (number == 0) continue;  // not a drive letter: edit it again

        field[1] = ':';
        show_field(field, field_row, field_col, tclr);
        work_str[0] = 0;
        PathBuild(work_str, field, WORK_LEN);
        drive_no = static_cast<uint16_t>(number);
        select_drive(drive_no);
        int16_t retry = 0;

        if (!probe(drive_no)) {
            retry = 0;
            if (!mount_request(field)) {
                ilen = 0;
                return;
            }
        }
        // A diskette drive is probed again after each request, up to three
        // requests in all (two when the first probe found it ready); after
        // the last one the drive is taken without a readable diskette.
        while (drive_no <= 2) {
            reset_unit(drive_no);
            verify_and_reset(drive_no);
            if (probe(drive_no) || retry == 2) break;
            ++retry;
            if (!mount_request(field)) {
                ilen = 0;
                return;
            }
        }

        DriveSet(static_cast<int16_t>(drive_no));
        select_drive(drive_no);
        unsigned current = 0;
        pc::_dos_getdrive(&current);
        new_drive = static_cast<uint16_t>(current);
        if (new_drive == drive_no) {
            show_field(field, field_row, field_col, tclr);
            return;
        }
        field[0] = '*';
        field[1] = ':';
    }
}
