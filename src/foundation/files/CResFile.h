// A file with a resource fork, opened with the Resource Manager. Closing
// flushes the volume so that the fork reaches the disk.
#pragma once

#include "src/foundation/files/CFile.h"

class CResFile : public CFile {
public:
    CResFile() = default;
    ~CResFile() override;

    // Opens the resource fork on top of the resource chain; -43 for a missing
    // file, else the Resource Manager's error.
    void Open(signed char permission) override;
    bool IsOpen() override;
    // Makes the file when missing, then a resource map in it.
    void CreateNew(unsigned long creator, unsigned long type) override;
    void DoClose(unsigned char failOnError) override;

    virtual void MakeCurrent();
    virtual bool HasResFork();
    // Writes the changed resources, then flushes the volume.
    virtual void Update();

    short GetRefNum() const { return fRefNum; }

private:
    short fRefNum = 0;
};
