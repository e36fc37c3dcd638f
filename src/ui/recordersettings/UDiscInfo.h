// Media as the user reads them: the kind of medium a recorder holds and its
// name.
#pragma once

#include "src/foundation/text/TCFString.h"

class UDiscInfo {
public:
    // 1 to 8 are CD kinds, 9 to 15 DVD kinds (11 DVD-RAM).
    using eMediumType = short;
    // The names of the kinds, by kind; the item after the last names any other.
    static constexpr short kMediumNamesID = 8110;
    static constexpr short kUnknownMediumItem = 16;

    // The kind, from the recorder's medium type code and the disc's state.
    static eMediumType DeriveMediumType(unsigned char recorderMediaType, bool writable, bool erasable);
    static TCFString GetMediumTypeString(eMediumType type);
    static bool IsDVDMediumType(eMediumType type) { return type >= 9 && type <= 15; }
};
