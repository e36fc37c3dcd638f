// A desktop database held whole in a handle: its nodes are the handle's
// 512-byte blocks, and the handle stays locked while any node buffer is
// out. Only whole nodes are read; a short tail is left alone.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/desktop/CDTBTree.h"

class CDesktopDB : public CDTBTree {
public:
    // The handle stays the caller's; -26200 when it holds no header node.
    explicit CDesktopDB(char** data);
    ~CDesktopDB() override;

    void* NewNodeBuffer() override;
    // The node's place in the handle; -26200 for a node that is not there.
    tDTNode* LoadNode(void* buffer, long node) override;
    // -3 when more buffers come back than were taken.
    void DisposeNodeBuffer(void* buffer) override;
    long GetNumNodes() const override { return fNumNodes; }

    // Gives the header node back and checks that every buffer came back
    // (-3 otherwise).
    void Finish();

private:
    long fNumNodes;
    char** fData;
    long fBuffersInUse = 0;
};
