// SPDX-License-Identifier: MIT
// Erased files go to the desktop's trash: the home trash for files on the
// home file system, the volume's .Trash-<uid> for files on other volumes,
// each with its .trashinfo record (original path, deletion date), so the
// file manager lists the file and can restore it. The move works on
// descriptors: the record is written first, then the very file the lookup
// found is renamed from its directory into the trash.
//
// The DOS layer never shows a trash directory; is_trash_entry() tells which
// entries those are.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace pc::dos::host {

// Moves `name` of the directory `dirfd` (a directory the confined lookup
// opened) to the trash. The name itself is moved, also when it is a link.
// 0 when the file has left its directory for the trash; -ENOENT when it was
// not there; -EACCES, -EPERM or -EROFS when its directory refuses the move
// (as it would refuse a delete); kNoTrash when no trash takes it (no trash
// on its volume, the trash cannot be made or written, the record cannot be
// written whole, the directory's path could not be established safely). In
// every failure the file stays where it is and no record is left.
// `lstat`, when given, is the entry's lstat the caller has just taken;
// `root_dev` is the device of the drive's own directory: the trash of that
// volume is found once and kept open for the run.
constexpr int kNoTrash = -0x10000;  // not an errno: the want of a trash
int trash_at(int dirfd, const std::string& name, const struct ::stat* lstat = nullptr, dev_t root_dev = 0);

// Whether the entry `name` of the directory `dirfd` is a trash directory:
// ".Trash" or ".Trash-<n>" in a drive's root directory (`drive_root`) or at
// the top of a file system, or the user's home trash wherever it lies.
bool is_trash_entry(int dirfd, const std::string& name, bool drive_root);

// Whether a file (as stat() reports it, following links) is the home trash.
bool is_home_trash(const struct ::stat& st);

// The trashes known by identity (device and inode), wherever they appear in
// a drive, linked or not and whatever their name: the home trash as its
// path leads (links resolved), and every volume trash used in this run.
// refresh_known_trashes() looks at the home trash's path again (once per
// read of a directory holding an entry that may be a directory);
// known_trash_ino() is the cheap first test of a directory
// entry's d_ino, is_known_trash() the test of a stat.
void refresh_known_trashes();
bool known_trash_ino(uint64_t ino);
bool is_known_trash(const struct ::stat& st);

// Whether a host directory is a trash or lies inside one: the home trash, or
// a directory below a ".Trash" / ".Trash-<n>". Such a directory is never a
// drive: erasing there would move the trash's own files and records about,
// and the files in it could no longer be restored.
bool within_trash(const std::string& host_dir);

// Whether the open file or directory `fd`, reached beneath the drive root
// `rootfd` (through links, too), is a trash or lies inside one: the home
// trash, or a .Trash / .Trash-<n> in the drive's root directory or at the
// top of a file system inside the drive.
bool reached_trash(int rootfd, int fd);

}  // namespace pc::dos::host
