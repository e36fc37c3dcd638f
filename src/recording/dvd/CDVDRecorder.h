// The generic DVD-R writer from before MMC-3: a DVD in the drive is always a
// DVD-R, written at once into one reserved track by the base recorder's
// disc-at-once sequence. The vendor and Mt. Fuji writers build on it.
#pragma once

#include "src/recording/mmc/CMMCDrive.h"

class CDVDRecorder : public CMMCDrive {
public:
    short Init(DeviceRef device, const tWriterDescription& description) override;
    void CheckRecorderCapabilities() override;
    short SelectBlockSize(short) override { return 0; }
    short ReadBlocks(long first, long count, char* buffer, short blockSize) override;
    short GetDiscStatus(bool& writable, bool& blank, bool& erasable) override;
    short GetFreeSpace(long* freeSectors) override;
    short GetNextWritableAddress(long* address, short writeMode) override;
    short GetStartOfLastSession(long* address) override;
    short GetMediaType() override;

    short DAOPrepare(CDisc* disc, unsigned char closeDisc) override;
    short DAOModeSelect(CDisc* disc) override;
    short DAOSendTOC(CDisc* disc) override;
    short DAORecordTrack(CTrack* track, long sectors) override;
    // The flush's result: a disc whose cache never reached it is unfinished.
    short DAOWriteLeadOut(CDisc* disc) override;
    UInt8 GetDamagedTrackNumber() override { return 0; }
    short SetSpeed(short, short, Boolean) override { return 0; }

    // These writers keep no time stamp.
    virtual short SetCurrentTimeStamp() { return 0; }
    // The capacity descriptors after the reply's header, at most count of
    // them; count becomes the number copied.
    virtual short ReadFormattedCapacity(tFormattableCapacityDescriptor* descriptors, short& count);
    virtual short ReadDVDStructure(UInt8 format, char* buffer, UInt16 length, Boolean report);

    // The blocks of the disc's first track rounded up to the 16-block ECC size.
    static long ReservedBlocks(CDisc* disc);

protected:
    // The capability flags and feature sets every DVD-R writer of this kind has.
    void SetDVDWriterCapabilities();
    // Free blocks of the blank first track; 0 when it is written.
    short FirstTrackFreeBlocks(long* freeSectors);
};
