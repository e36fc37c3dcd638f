// The thread that runs a volume builder into a content's build queue: the
// reader threads put empty chunks into that queue, and the builder fills them
// in the order they arrive and passes each on. Made suspended, only by
// CTrackData::CreateBuildThread; the thread library deletes it when it ends.
#pragma once

#include "src/foundation/threads/CThread.h"

class CBuilder;
class CTrackData;
class LXSharedQueue;

class CBuildThread : public CThread {
public:
    // Owns none of them.
    CBuildThread(CBuilder* builder, LXSharedQueue* queue, CTrackData* content);
    ~CBuildThread() override;

    // A failing build becomes the thread's error.
    void RunExceptionSafe() override;

private:
    CBuilder* fBuilder;
    LXSharedQueue* fQueue;
    CTrackData* fContent;
};
