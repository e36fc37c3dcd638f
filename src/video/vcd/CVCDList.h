// One list of a Video CD's play-sequence descriptor: where the player goes
// on the previous, next and return keys, how long it waits, and what it
// shows. List ids run from 1 to 32767; 0 means none.
#pragma once

#include "base/MacTypes.h"

#include <vector>

class CVCDListFactory;

class CVCDList {
public:
    CVCDList() = default;
    virtual ~CVCDList() = default;

    virtual long SizeOnDisk() const = 0;
    // Writes the descriptor at buffer, the targets as PSD offsets.
    virtual void DumpToBuffer(UInt8* buffer, const CVCDListFactory& factory) const = 0;
    virtual bool RejectedInLOT() const { return fRejectedInLOT; }
    virtual UInt8 Header() const = 0;
    virtual long ListID() const { return fListID; }
    // The id as the disc keeps it: with 0x8000 when the LOT leaves it out.
    virtual UInt16 OnDiskListID() const;
    virtual long PreviousListID() const { return fPrevious; }
    virtual long NextListID() const { return fNext; }
    virtual long ReturnListID() const { return fReturn; }
    virtual long WaitTimeSeconds() const { return fWait; }
    virtual void SetListID(long id);
    virtual void SetPreviousListID(long id) { fPrevious = id; }
    virtual void SetNextListID(long id) { fNext = id; }
    virtual void SetReturnListID(long id) { fReturn = id; }
    virtual void SetWaitTimeSeconds(long seconds) { fWait = seconds; }

protected:
    std::vector<SInt32> fEntries;
    long fWait = 0;
    long fListID = 0;
    long fPrevious = 0, fNext = 0, fReturn = 0;
    bool fRejectedInLOT = true;
};

// A picture (a play item) with numbered choices and a timeout.
class CVCDSelectionList : public CVCDList {
public:
    long SizeOnDisk() const override { return 20 + 2 * long(fEntries.size()); }
    void DumpToBuffer(UInt8* buffer, const CVCDListFactory& factory) const override;
    UInt8 Header() const override { return 0x18; }

    virtual UInt8 NumberOfSelections() const { return UInt8(fEntries.size()); }
    virtual UInt8 BaseOfSelectionNumber() const { return fBase; }
    virtual long DefaultListID() const { return fDefault; }
    virtual long TimeoutListID() const { return fTimeout; }
    virtual long PlayItem() const { return fPlayItem; }
    virtual void SetDefaultListID(long id) { fDefault = id; }
    virtual void SetTimeoutListID(long id) { fTimeout = id; }
    virtual void SetBaseOfSelectionNumber(UInt8 base) { fBase = base; }
    virtual void SetPlayItem(long item) { fPlayItem = item; }
    virtual void AddSelectionID(long id) { fEntries.push_back(SInt32(id)); }
    long SelectionID(long n) const { return fEntries.at(size_t(n)); }

private:
    UInt8 fBase = 1;
    long fDefault = 0, fTimeout = 0, fPlayItem = 0;
};

// A sequence of play items.
class CVCDPlayList : public CVCDList {
public:
    long SizeOnDisk() const override { return 14 + 2 * long(fEntries.size()); }
    void DumpToBuffer(UInt8* buffer, const CVCDListFactory& factory) const override;
    UInt8 Header() const override { return 0x10; }

    virtual UInt8 NumberOfItems() const { return UInt8(fEntries.size()); }
    virtual long PauseTimeSeconds() const { return fPause; }
    virtual void SetPauseTimeSeconds(long seconds) { fPause = seconds; }
    virtual void AddPlayItemID(long item) { fEntries.push_back(SInt32(item)); }
    long PlayItemID(long n) const { return fEntries.at(size_t(n)); }

private:
    long fPause = 0;
};
