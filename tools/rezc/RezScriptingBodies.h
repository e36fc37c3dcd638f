// The bodies of the scripting dictionary and the version resource, each read up
// to (not including) its closing brace and turned into the resource's bytes
// (big-endian).
//
//   'aete'  [version MAJOR MINOR] [language N] [script N], then suites:
//             suite "name" "description" 'ID ' [level N] [version N]
//           and within the last suite, in any order (each list keeps the
//           order of its lines):
//             event "name" "description" 'CLAS' 'ID  '
//               [reply 'TYPE' "description" FLAGS...]
//               [direct 'TYPE' "description" FLAGS...]
//               param "name" 'KEY ' 'TYPE' "description" FLAGS...
//             class "name" 'ID  ' "description"
//               property "name" 'ID  ' 'TYPE' "description" FLAGS...
//               element 'CLAS' 'FORM'...
//             comparison "name" 'ID  ' "description"
//             enumeration 'ID  '
//               enumerator "name" 'ID  ' "description"
//           FLAGS: optional, list, enumerated, readwrite, reference (the
//           flag word's bits 15, 14, 13, 12 and 9). The dictionary's layout:
//           version bytes, language and script codes, the suites with their
//           counted lists; every text a length-prefixed string followed by a
//           pad byte where the next field would start at an odd offset.
//   'vers'  version "MAJOR.MINOR[.BUG]" or version program (the build's
//           version, given to rezc with --program-version); [stage
//           development|alpha|beta|final] (final); [release N] (0);
//           [region N] (0); [short "text"] (the version); [long "text"]
//           (the short text): BCD major, BCD minor and bug nibbles, stage,
//           release, region, the two texts
#pragma once

#include "RezTokenStream.h"

#include <string>
#include <vector>

class RezScriptingBodies {
public:
    static bool Reads(ResType type);
    static std::vector<UInt8> Read(ResType type, RezTokenStream& in);
    // What 'version program' stands for; empty when the build gave none.
    static void SetProgramVersion(const std::string& version) { sProgramVersion = version; }

private:
    static std::vector<UInt8> Dictionary(RezTokenStream& in);
    static std::vector<UInt8> Version(RezTokenStream& in);

    static std::string sProgramVersion;
};
