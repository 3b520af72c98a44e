// DOS file names: 8.3 validity, the cutting of a typed component to 8.3, the
// 11-character blank-padded form find-first matches with, and the generated
// NAME~N.EXT short names of host names that are not valid DOS names.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc::dos {

// A character DOS accepts in a file name (after upper-casing). Wildcards,
// blanks, control characters, bytes of 80h and above and . " * + , / : ; < =
// > ? [ \ ] | are not.
bool dos_name_char(unsigned char c);

// True when the host name shows as itself: at most 8 name characters, at most
// one dot followed by at most 3 characters, every character a DOS name
// character (lower case letters count as their upper case), no leading dot.
bool valid_83(std::string_view host_name);

// Upper-cases ASCII letters.
std::string upper(std::string_view s);

// A typed path component as DOS takes it: upper case, the name cut to 8
// characters and the extension to 3. "." and ".." are returned as they are.
// With `wildcards`, '*' and '?' are accepted. Empty names, a leading dot,
// several dots and refused characters give nothing.
std::optional<std::string> cut_83(std::string_view comp, bool wildcards);

// The 11-byte form of a DOS name or pattern: name padded to 8, extension to
// 3, '*' expanded to '?' up to the end of its part.
using Fcb = std::array<char, 11>;
Fcb to_fcb(std::string_view dos_name);
// '?' in the pattern matches any character, blanks included.
bool fcb_match(const Fcb& pattern, const Fcb& name);

// The pieces of a generated short name for a host name: a base of up to 8
// DOS characters and an extension of up to 3.
struct AliasStem {
    std::string base;
    std::string ext;
};
AliasStem alias_stem(std::string_view host_name);
// NAME~N.EXT: the base cut so that "~N" fits in 8 characters.
std::string alias_name(const AliasStem& stem, unsigned n);

}  // namespace pc::dos
