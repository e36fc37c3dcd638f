/*
 * Delivers a drop that has already been read, outside the Drag Manager's callback. Each chore owns
 * its data and is listed in Pending while it lives, so that a destroyed area can be struck from
 * the chores still waiting for it.
 */
#include "src/framework/drag/CDropChore.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/drag/CDropArea.h"
#include "src/framework/drag/CDropData.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<CDropChore*>& Pending() {
    static std::vector<CDropChore*> chores;
    return chores;
}

} // namespace

void CDropChore::Assign(CDropArea* area, CDropData* data) {
    auto* chore = new CDropChore(area, data);
    if (!gApplication) {
        // Without an application nothing would run the chore; deleting it frees the data too.
        delete chore;
        return;
    }
    gApplication->AssignUrgentChore(chore);
}

void CDropChore::ForgetArea(CDropArea* area) {
    for (CDropChore* chore : Pending())
        if (chore->fArea == area) chore->fArea = nullptr;
}

CDropChore::CDropChore(CDropArea* area, CDropData* data) : fArea(area), fData(data) { Pending().push_back(this); }

CDropChore::~CDropChore() {
    auto& pending = Pending();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    delete fData;
}

void CDropChore::Perform(long* maxSleep) {
    *maxSleep = 0;
    gSleepTime = 0;
    CDropData* data = fData;
    // Taken over so that the destructor does not free it again.
    fData = nullptr;
    try {
        if (fArea && data) fArea->DropData(data);
    } catch (const LException& e) {
        ErrorAlert(e);
    }
    delete data;
}
