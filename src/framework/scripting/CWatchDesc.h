// Disposes of a descriptor when the scope ends, unless told to keep it.
#pragma once

#include "appleevents/AEDataModel.h"

class CWatchDesc {
public:
    explicit CWatchDesc(AEDesc* desc) : fDesc(desc) {}
    explicit CWatchDesc(AEDesc& desc) : fDesc(&desc) {}
    CWatchDesc(const CWatchDesc&) = delete;
    CWatchDesc& operator=(const CWatchDesc&) = delete;
    ~CWatchDesc();

    // The descriptor now belongs to someone else.
    void Keep() { fDesc = nullptr; }

private:
    AEDesc* fDesc;
};
