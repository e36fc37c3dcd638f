// The Unicode side of ISO volumes: the big-endian UTF-16 fields and names of
// the Joliet hierarchy, the Joliet character set, and the Joliet form of an
// entry's Mac name.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

// The longest Joliet identifier, in UTF-16 units.
inline constexpr size_t kMaxJolietName = 64;

// A length-prefixed Mac Roman string (cut to 127 characters) as big-endian
// UTF-16: out[0] is the byte count, the units follow.
void MacToUCS2(const unsigned char* mac, unsigned char* out);
// The reverse (a byte count, then big-endian units) through the name
// transformer, at most 255 characters.
void UCS2ToMac(const unsigned char* ucs, unsigned char* out);

// The first width / 2 characters of an a-character field as big-endian UTF-16
// filling width bytes.
void ISOToUCS2Field(const char* field, char* out, short width);
// The Mac string padded with spaces to 127 characters, as UTF-16 (width bytes
// of it), so that a Joliet descriptor field is padded with UTF-16 spaces.
void UCS2SpaceCopy(const unsigned char* mac, char* out, short width);
// A UTF-16 field of width bytes back to a Mac string, without trailing spaces
// and zero units.
void CopyJolietToPString(const char* field, unsigned char* out, short width);

// Whether the three bytes of a supplementary descriptor's escape sequences
// name a Joliet level ("%/@", "%/C" or "%/E"): in each the names are UTF-16.
bool IsJolietEscapeSequence(const UInt8* sequence);

// Joliet characters: every code unit from 32 on except * / : ; ? and the
// backslash.
bool IsJolietChar(unsigned char c);
bool IsJolietChar(unsigned short c);

// At most 64 units, all Joliet characters, except that one ";" may be followed
// by digits only (a version). On the first other character, false with that
// character's low byte in bad; a name that is only too long gives 0 there.
bool IsJolietName(const TCFString& name, unsigned short* bad);
// The same for a length-prefixed 8-bit name (the Roman script has no two-byte
// characters to skip).
bool IsJolietName(const unsigned char* name, unsigned char* bad);

// The name precomposed, with every character that is not a Joliet character
// replaced by "_" and every lone surrogate (what a name that is not UTF-8
// holds for its stray bytes) by U+FFFD. A ";" stays only where it starts a
// version (digits to the end of the name): anywhere else readers would take
// the rest of the name for a version. It is not shortened.
TCFString FixJolietName(const TCFString& name);

// Orders Joliet names by their units as unsigned numbers, shorter first on an
// equal prefix (the difference of the lengths). An empty first name gives -1,
// an empty second name 1, two empty names -1.
int JolietCompare(const TCFString& a, const TCFString& b);

// The identifier an entry's Mac name gets in the Joliet hierarchy:
// FixJolietName, cut to 64 units (never inside a surrogate pair). changed,
// when given, tells whether that differs from the name.
std::vector<UniChar> JolietIdentifier(const TCFString& macName, bool* changed = nullptr);

// A name that was changed on its way into the Joliet hierarchy may now equal a
// sibling's. This gives it "~1", "~2", ... before its extension, shortening
// the rest so that it stays within 64 units, until no sibling carries it;
// names are compared ignoring case, as the systems that read Joliet do. An
// identifier that collides with none comes back unchanged.
std::vector<UniChar> MakeUniqueJolietName(const std::vector<UniChar>& identifier,
                                          const std::vector<std::vector<UniChar>>& siblings);

// The Joliet identifiers of one directory's entries, in table order: names
// that needed no change keep them; changed names, and names that were only
// precomposed, that collide with any unchanged one or with an earlier entry
// are numbered. changed, when given, tells which names the Joliet hierarchy
// shows differently (precomposing alone does not count).
std::vector<std::vector<UniChar>> MakeJolietIdentifiers(const std::vector<TCFString>& macNames,
                                                        std::vector<bool>* changed = nullptr);
