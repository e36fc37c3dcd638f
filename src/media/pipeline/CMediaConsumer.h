// The last stage of a chain: it takes what its queue pair delivers.
#pragma once

#include "src/media/pipeline/CMediaLeafThread.h"

class CMediaConsumer : public CMediaLeafThread {
public:
    OSStatus DoWork() override { return Consume(); }
    virtual OSStatus Consume() = 0;
};
