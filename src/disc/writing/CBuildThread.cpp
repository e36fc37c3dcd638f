#include "src/disc/writing/CBuildThread.h"

#include "src/builders/CBuilder.h"
#include "src/disc/tracks/CTrackData.h"

CBuildThread::CBuildThread(CBuilder* builder, LXSharedQueue* queue, CTrackData* content)
    : CThread(LXThread::Group::kFreeLevel, nullptr, true, false), fBuilder(builder), fQueue(queue),
      fContent(content) {}

// Runs however the thread ends, killed or not: from here on the builder is
// free for the content's next build.
CBuildThread::~CBuildThread() { fContent->BuildEnded(); }

void CBuildThread::RunExceptionSafe() {
    if (OSErr err = fBuilder->BuildToSharedQueue(fQueue)) SetError(err);
}
