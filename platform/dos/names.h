// SPDX-License-Identifier: MIT
// DOS file names: 8.3 validity, the cutting of a typed component to 8.3, the
// 11-character blank-padded form find-first matches with, and the generated
// NAME~N.EXT short names of host names that are not valid DOS names.
//
// DOS names are code page 437 bytes; host names are UTF-8. A host name
// whose characters all exist in code page 437 is shown in it (dos_form), and
// a DOS name goes to the host as UTF-8 (host_form).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc::dos {

// A character DOS accepts in a file name (after upper-casing). Wildcards,
// blanks, control characters and . " * + , / : ; < = > ? [ \ ] | are not;
// from 80h up the code page 437 characters are, except the blank at FFh and
// the small letters that have no capital in the code page (à, è, ß, ...).
bool dos_name_char(unsigned char c);

// True when an ASCII host name is a valid 8.3 name: at most 8 name
// characters, at most one dot followed by at most 3 characters, every
// character a DOS name character (lower case letters count as their upper
// case), no leading dot. Bytes of 80h and above are not judged here: see
// dos_form.
bool valid_83(std::string_view host_name);

// The DOS name a host name shows as, when it is a valid 8.3 name in code
// page 437: UTF-8 whose characters all exist in the code page, upper-cased
// ("caf\u00e9.txt" -> "CAF\x90.TXT"). Nothing for any other name (invalid
// UTF-8, characters the code page lacks, small letters without a capital).
// Names of one DOS form are twins; the caller decides what they get.
std::optional<std::string> dos_form(std::string_view host_name);
// The host (UTF-8) spelling of a DOS name: what make directory, create and
// rename put on the host.
std::string host_form(std::string_view dos_name);
// A host name in the form typed DOS names are compared with regardless of
// case: code page 437 upper case when it converts, else ASCII upper case.
std::string fold(std::string_view host_name);

// Upper-cases ASCII letters.
std::string upper(std::string_view s);
// Upper-cases ASCII letters and the code page 437 small letters that have a
// capital there.
std::string upper_437(std::string_view s);
// The same of one code page 437 character.
unsigned char upper_437(unsigned char c);

// A typed path component (code page 437) as DOS takes it: upper case, the name cut to 8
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
