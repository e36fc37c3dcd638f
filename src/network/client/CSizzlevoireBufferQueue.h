// The blocks a remote recorder's write hands to the client session that
// sends them: one buffer per write call, in order. A null buffer is what a
// wait that ran out of time gets.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/TXSharedQueue.h"

#include <memory>
#include <vector>

using CSizzlevoireBuffer = std::shared_ptr<std::vector<UInt8>>;

class CSizzlevoireBufferQueue : public TXSharedQueue<CSizzlevoireBuffer> {
public:
    void Clear() {
        while (GetSize() > 0) Get(LXTimeStamp::sNever);
    }
};
