// The root folder of a tree read from a mounted Mac volume: folder ID 2, with
// its own record, named after the volume.
#pragma once

#include "src/builders/hfs/CHFSDir.h"

class CHFSRootDir : public CHFSDir {
public:
    // Reads the volume name and the root folder's catalog information;
    // errors are thrown.
    explicit CHFSRootDir(short volume);
    ~CHFSRootDir() override;

    long GetLevel() override { return 1; }
    void GetFullPath(long index, TCFString& path) override;
    tHFSNode* GetNodePtr(long index) override;
    OSErr GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) override;
    OSErr GetMacName(TCFString& name, long index) override;
    OSErr Remove() override { return noErr; }
    CHFSRootDir* GetRoot() override { return this; }
    // The desktop database and the volume's custom icon come first.
    void OptimizeSelf(long& counter, CProgressIndicator* progress) override;

private:
    tHFSNode fNode;
};
