// Hands a drop to its area at the next turn of the event loop, outside the
// Drag Manager's callback, so that the area's owner may run a modal dialog.
// The application runs it once among the urgent chores and deletes it. An
// area destroyed before then is forgotten and its drop freed unread.
#pragma once

#include "src/framework/core/CChore.h"

class CDropArea;
class CDropData;

class CDropChore : public CChore {
public:
    // Makes the chore and gives it to the application; the chore owns data.
    static void Assign(CDropArea* area, CDropData* data);
    static void ForgetArea(CDropArea* area);

    CDropChore(CDropArea* area, CDropData* data);
    ~CDropChore() override;

    void Perform(long* maxSleep) override;

private:
    CDropArea* fArea;
    CDropData* fData;
};
