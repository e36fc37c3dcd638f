// The recorder that writes a disc's single Mode 1 track to a tape drive as a
// DDP master for DVD replication: an ANSI-labelled tape (VOL1) holding the
// files DDPID (identifier and map), CONTROL.DAT (the control data zone) and
// MAIN.DAT (the disc's sectors, sixteen to a 32768-byte tape block). It
// lives for one write and stands in for the current recorder meanwhile.
#pragma once

#include "src/images/CDemoRecorder.h"

#include <vector>

class CTapeRecorder : public CDemoRecorder {
public:
    static constexpr long kSectorSize = 2048;
    static constexpr long kSectorsPerBlock = 16;
    static constexpr long kTapeBlockSize = kSectorSize * kSectorsPerBlock;
    static constexpr long kLabelSize = 80;
    static constexpr long kDDPRecordSize = 128;

    CTapeRecorder();
    ~CTapeRecorder() override;

    // Finds the tape drive (the device and flag given are not used) and
    // writes the disc to it; the write's result. Whether the tape was
    // completed is Failed().
    short WriteToTape(CDisc* disc, DeviceRef device, unsigned char flag, CProgressIndicator* pane);
    bool Failed() const { return fFailed; }
    // The last tape drive of the device list, the list scanned again once
    // when it has none; without one the message and the silent code 1.
    void FindTapeDrive(DeviceRef& device, unsigned char flag);
    // Sectors of track 1 rounded up to a whole tape block.
    static long GetImageSize(CDisc* disc);

    // The label fields: columns counted from 1, both ends included.
    static void SetTapeLabelTextField(char* label, int first, int last, const char* text);
    static void SetTapeLabelNumericField(char* label, int first, int last, unsigned long value);
    // The three 128-byte records of DDPID.
    static void MakeDDPID(char* records, const TCFString& description, short regionCode, long imageSize);
    // The first sector of CONTROL.DAT: a single-layer read-only DVD's
    // physical format information.
    static void MakeControlSector(char* sector, long imageSize);

    // ---- recorder operations
    void CheckRecorderCapabilities() override;
    void GetDescription(TCFString& name, TCFString& text) override;
    short TestUnitReady() override { return CRecorder::TestUnitReady(); }
    void GetSenseData() override { CRecorder::GetSenseData(); }
    short GetFreeSpace(long* freeSectors) override;
    short WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                    CProgressIndicator* progress) override;
    short Write(char* buffer, long count, short blockSize) override;
    short FinishWriting(short, unsigned char) override { return 0; }
    short SetupTrack(CTrack* track) override;
    short FlushCache() override;

private:
    short WriteVolumeHeaderLabel();
    short WriteFileLabels(const char* name, long sectors, long recordLength, long blockLength, bool header);
    short WriteDDP(CDisc* disc);
    short WriteLeadin(CDisc* disc);
    short WriteToTapeBuffer(char* data, long sectors);
    short FlushTapeBuffer();
    // 0 when the result counts as success; otherwise reported, and 1.
    short CheckTapeError(short status);
    short WriteLabel(const char* label);

    CRecorder* fPreviousRecorder = nullptr;
    bool fFailed = false;
    long fSectorsWritten = 0;
    long fTrackSectors = 0;
    std::vector<char> fTapeBuffer;
    long fSectorsInBuffer = 0;
    short fRegionCode = 0;
};
