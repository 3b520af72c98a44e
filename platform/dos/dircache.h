// The listing and name cache: what a host directory shows as to DOS. Each
// directory (by device and inode) keeps, for the whole run, the generated
// NAME~N.EXT names ever issued in it and its last listing, so that a host
// name keeps its DOS name and a generated name never passes to another file.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dos/hostops.h"
#include "dos/names.h"

namespace pc::dos {

// Attribute bits.
inline constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                         kDirectory = 0x10, kArchive = 0x20;

// What find-first/next and get-attributes report about one entry.
struct EntryInfo {
    std::string name;  // DOS name
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;  // DOS packed, local time
    uint32_t size = 0;            // 0xFFFFFFFF for files beyond 32 bits
};

// DOS packed date and time of a host time stamp, in local time.
void dos_time(std::time_t t, uint16_t& time, uint16_t& date);

// A host path below a drive root with one more name.
std::string join_rel(const std::string& rel, const std::string& name);

// One directory as DOS sees it.
struct Listing {
    struct Name {
        std::string host, dos;
        Fcb fcb;
    };
    std::vector<host::DirEntry> raw;  // every entry, in the file system's order
    std::vector<Name> names;  // those shown, in host name order
    std::unordered_map<std::string, std::size_t> by_dos, by_host;
    const Name* find(const std::string& dos) const {
        auto it = by_dos.find(dos);
        return it == by_dos.end() ? nullptr : &names[it->second];
    }
};

class DirCache {
public:
    DirCache();
    ~DirCache();
    DirCache(const DirCache&) = delete;
    DirCache& operator=(const DirCache&) = delete;

    // The listing of the directory `dirfd`, found at `rel` beneath the drive
    // root `rootfd`; read again when the directory may have changed.
    std::shared_ptr<const Listing> listing(int rootfd, int dirfd, const std::string& rel);
    // A name made through DOS is the name the caller gave it: a generated
    // name once issued in that directory for an entry no longer there stops
    // being held for that entry, so the new entry shows under it.
    void claim_name(int dirfd, const std::string& dos);

private:
    struct DirState;
    std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<DirState>> dirs_;
};

// What the entry `host` of the directory `dirfd` (at `rel` beneath
// `rootfd`) reports, read now; a link reports its target. Nothing when it
// has gone or is neither a file nor a directory. `st_out` receives the stat.
std::optional<EntryInfo> entry_info(int rootfd, int dirfd, const std::string& rel,
                                    const std::string& host, const std::string& dos,
                                    struct ::stat* st_out = nullptr);

}  // namespace pc::dos
