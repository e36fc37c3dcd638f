// The recorder that writes a disc's single Mode 1 data track block for block
// onto a DVD-RAM medium used as a raw block device, so that the medium then
// holds exactly the disc's file system. The write pipeline produces the
// 2048-byte sectors; this class sends them with WRITE(10), and marks the
// medium once it is complete (UHardDisk). It lives for one write and stands
// in for the current recorder meanwhile.
#pragma once

#include "src/images/CDemoRecorder.h"

class CHardDiskRecorder : public CDemoRecorder {
public:
    CHardDiskRecorder();
    ~CHardDiskRecorder() override;

    // Finds the medium (the device and flag given are not used) and writes
    // the disc onto it; the write's result. Whether the medium was completed
    // is Failed().
    short WriteToHardDisk(CDisc* disc, DeviceRef device, unsigned char flag, CProgressIndicator* pane);
    bool Failed() const { return fFailed; }
    // The first drive of the drive pool with a DVD-RAM medium becomes the
    // target; none: a message and the silent code 1.
    void FindDVDRAM();
    static long GetImageSize(CDisc* disc);
    // One READ(10) or WRITE(10) of blockCount device blocks from firstBlock,
    // tried up to four times: 0, a reported error, or -36 once the medium is
    // not ready or four check conditions told nothing.
    short ReadWriteHardDisk(char* data, long blockCount, long firstBlock, long blockSize, unsigned char write);

    // The target, for callers that find it themselves (and for tests).
    void SetTarget(DeviceRef device, long blockSize, long size2K);
    DeviceRef Target() const { return fDevice; }

    // ---- recorder operations
    void CheckRecorderCapabilities() override;
    void GetDescription(TCFString& name, TCFString& text) override;
    void GetSenseData() override { CRecorder::GetSenseData(); }
    short GetFreeSpace(long* freeSectors) override;
    short WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                    CProgressIndicator* progress) override;
    short Write(char* buffer, long count, short blockSize) override;
    short FinishWriting(short, unsigned char) override { return 0; }
    short SetupTrack(CTrack* track) override;
    short FlushCache() override { return 0; }

private:
    void Finish();
    void Unwrite();

    CRecorder* fPreviousRecorder = nullptr;
    bool fFailed = false;
    bool fPrepared = false;
    bool fAcquired = false;
    long fNextBlock = 0;
    long fTrackSectors = 0;
    long fDeviceSize = 0;
    long fDeviceBlockSize = 2048;
};

// Plays the program's 'snd ' 128, or beeps when it has none.
void PlayHardDiskBING();
