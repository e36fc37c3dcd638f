// Runs the document's write in server mode from the event loop, with the
// client's user information.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/core/CChore.h"

class CKavorAnywhereWriteChore : public CChore {
public:
    explicit CKavorAnywhereWriteChore(const TCFString& userInformation) : fUserInformation(userInformation) {}

    void Perform(long* maxSleep) override;

private:
    TCFString fUserInformation;
};
