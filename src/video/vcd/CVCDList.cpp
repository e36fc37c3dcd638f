/*
 * Serialises play-sequence lists into their big-endian disc form. Targets are kept as list ids and
 * become offsets through the factory only while dumping, so the factory must have calculated its
 * offsets first; the buffer needs SizeOnDisk bytes.
 */
#include "src/video/vcd/CVCDList.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/video/vcd/CVCDListFactory.h"

void CVCDList::SetListID(long id) {
    fListID = id;
    // List 1 is the one the LOT names; the flag is not set again if the id changes later.
    if (id == 1) fRejectedInLOT = false;
}

UInt16 CVCDList::OnDiskListID() const {
    // The top bit is the flag, so ids must fit in 15 bits: a rejected list 5 becomes 0x8005.
    if (fListID < 0 || fListID > 32767) LException::Throw(paramErr);
    return UInt16(fListID + (RejectedInLOT() ? 0x8000 : 0));
}

void CVCDSelectionList::DumpToBuffer(UInt8* b, const CVCDListFactory& f) const {
    b[0] = Header();
    b[1] = 0;
    b[2] = NumberOfSelections();
    b[3] = BaseOfSelectionNumber();
    WriteBE16(b + 4, OnDiskListID());
    WriteBE16(b + 6, f.OffsetOf(PreviousListID()));
    WriteBE16(b + 8, f.OffsetOf(NextListID()));
    WriteBE16(b + 10, f.OffsetOf(ReturnListID()));
    WriteBE16(b + 12, f.OffsetOf(DefaultListID()));
    WriteBE16(b + 14, f.OffsetOf(TimeoutListID()));
    b[16] = CVCDListFactory::SecondsToOnDiskPauseTime(WaitTimeSeconds());
    b[17] = 0x81;
    WriteBE16(b + 18, UInt16(PlayItem()));
    for (size_t i = 0; i < fEntries.size(); ++i) WriteBE16(b + 20 + 2 * i, f.OffsetOf(fEntries[i]));
}

void CVCDPlayList::DumpToBuffer(UInt8* b, const CVCDListFactory& f) const {
    b[0] = Header();
    b[1] = NumberOfItems();
    WriteBE16(b + 2, OnDiskListID());
    WriteBE16(b + 4, f.OffsetOf(PreviousListID()));
    WriteBE16(b + 6, f.OffsetOf(NextListID()));
    WriteBE16(b + 8, f.OffsetOf(ReturnListID()));
    WriteBE16(b + 10, 0);
    b[12] = 0;
    b[13] = 0;
    // These are play item numbers, written as they are, not list ids to be turned into offsets.
    for (size_t i = 0; i < fEntries.size(); ++i) WriteBE16(b + 14 + 2 * i, UInt16(fEntries[i]));
}
