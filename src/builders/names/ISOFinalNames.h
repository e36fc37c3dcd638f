// The names that directory records and path tables hold for an entry (its
// final names), by the build flags of the hierarchy being written: the ISO
// name, the Joliet identifier, or the Mac name itself.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <array>
#include <vector>

// Build flags of the ISO record builders.
enum : short {
    kISOFlagXA = 0x01,           // XA system-use field in every record
    kISOFlagApple = 0x02,        // Apple "AA" field in file records
    kISOFlagEBook = 0x04,        // electronic-book signature
    kISOFlagVersions = 0x08,     // ";1" after file names
    kISOFlagRelaxedNames = 0x10, // DOS characters; directories may have extensions
    kISOFlagMacNames = 0x20,     // the Mac names themselves
    kISOFlagJoliet = 0x40,       // the Joliet hierarchy
    kISOFlagUDF = 0x80,          // UDF bridge field in file records
};

// The ISO final name: the base; for a file "." when the extension is not
// empty or versions are on, the extension, and ";1" with versions; for a
// directory "." and the extension only when there is one.
void GetISOFinalName(const unsigned char* base, const unsigned char* extension, bool isDirectory, short flags,
                     unsigned char* out);

// A Joliet identifier (JolietIdentifier) as the record holds it: big-endian
// UTF-16, out[0] the byte count (at most 128).
void GetJolietFinalName(const std::vector<UniChar>& identifier, unsigned char* out);

// The longest identifier a directory record built with these flags can hold:
// the record's length is one byte, so 33 bytes of fixed fields, the pad byte
// after an identifier of even length and the system-use fields (XA, and for
// files Apple and UDF) leave the rest.
unsigned long MaxIdentifierLength(short flags, bool isFile);

// The Mac final name (naming 2) of an entry, at most maxLength bytes: the Mac
// name in Mac Roman, written as it is when it fits whole, else shortened and
// marked by the name transformer so that it keeps its extension. exact, when
// given, tells whether the name was written as it is.
void GetMacFinalName(const TCFString& macName, unsigned long maxLength, unsigned char* out,
                     unsigned char* exact = nullptr);

// A Mac final name that was shortened or marked may now equal a sibling's.
// This gives it "~1", "~2", ... before its extension within maxLength bytes
// until no sibling carries it (compared ignoring case, as the Mac does). A
// name that collides with none is left as it is.
void MakeUniqueMacFinalName(unsigned char* name, unsigned long maxLength,
                            const std::vector<const unsigned char*>& siblings);

// The Mac final names of one directory's entries, in table order, each within
// the identifier length its record allows (MaxIdentifierLength with these
// flags). Names written as they are keep them; shortened or marked names that
// collide with any of those or with an earlier entry are numbered. changed,
// when given, tells which names the volume shows differently.
using MacFinalName = std::array<unsigned char, 256>;
std::vector<MacFinalName> MakeMacFinalNames(const std::vector<TCFString>& macNames,
                                            const std::vector<bool>& isFile, short flags,
                                            std::vector<bool>* changed = nullptr);
