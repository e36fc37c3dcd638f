// The data track of a device copy: blocks read with READ(10) from a disk, a
// removable medium or the first data track of a CD, block for block, while
// the recorder writes them as 2048-byte sectors. The user picks the device
// and then the range; scripts set the range by blocks or megabytes.
#pragma once

#include "src/disc/tracks/CTrackData.h"
#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/devices/TDriver.h"

class CDataRawDisk : public CTrackData {
public:
    static constexpr short kContentCode = 5;
    static constexpr long kRecordSize = 214;
    static constexpr long kSectorSize = 2048;
    // Messages: list 202 (a volume's driver that is no device's 44, more
    // than one data track 51, a CD-i or XA disc 52, more than one session
    // 53, a CD that is no DVD 54); list 208 (an unsupported block size 2, no
    // answer 15, the recorder itself 16, not ready 17).
    static constexpr short kDiscMessages = 202;
    static constexpr short kRefusals = 208;
    static constexpr short kDescriptions = 223;

    CDataRawDisk();
    ~CDataRawDisk() override;

    // Throws the silent code when cancelled.
    void SelectData() override;
    OSErr UseFSSpec(const TFSSpec* item, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override;
    short GetSectorSize() override { return kSectorSize; }
    void GetDescription(TCFString& name, TCFString& size, TCFString* extra) override;
    void DoneWriting() override;
    OSErr ReadFirstSectors(char* buffer, long count) override;
    OSErr ReadSectors(char* buffer, long count) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;

    // True when a device and a range were chosen.
    bool ChooseDeviceAndRange();
    // The device selection; throws the silent code when cancelled.
    void DoSelectDLOG(tDeviceInfo& info);
    bool DoBlocksDLOG(tDeviceInfo* info, unsigned long* count, unsigned long* start);
    void SetNumBlocks(long count);
    void SetStartBlock(long start);
    long GetMBytes();
    void SetMBytes(long mb);
    void SetDeviceRef(DeviceRef device);
    // 255 leaves a part as it is.
    void SetDevice(unsigned char bus, unsigned char id, unsigned char unit);
    void CheckForMarker(tDeviceInfo& info, unsigned long& count);
    void CheckForCD(tDeviceInfo& info, unsigned long& count);
    TDriver GetDriver() const { return fAudioDriver; }

    const tDeviceInfo& GetDeviceInfo() const { return fDevice; }
    unsigned long GetNumBlocks() const { return fNumBlocks; }
    unsigned long GetStartBlock() const { return fStartBlock; }
    bool GetTransferOption() const { return fTransferOption; }
    bool GetDriverMapOption() const { return fDriverMapOption; }

    // Where the user picks the device. A program without the device
    // selection dialog leaves it unset and the choice is refused (-50).
    using DeviceChooser = void (*)(DeviceRef& device, bool haveDevice);
    static void SetDeviceChooser(DeviceChooser chooser) { sChooseDevice = chooser; }

private:
    tDeviceTransferMode TransferMode() const { return fTransferOption ? 0 : 1; }
    static void RefuseBlockSize(const tDeviceInfo& info);
    static void ShowDeviceNames(const tDeviceInfo& info, bool withBus);
    void TrimCDEnd(tDeviceInfo& info, unsigned long& count);
    bool RangeIsEmpty(DeviceRef device, unsigned long first, unsigned long blocks, bool* readable);
    bool RefuseOpenedDevice(const tDeviceInfo& info);
    void ReleaseDevice();

    tDeviceInfo fDevice;
    unsigned long fNumBlocks = 0;
    unsigned long fStartBlock = 0;
    TDriver fAudioDriver;
    bool fTransferOption = false;
    bool fDriverMapOption = true;
    unsigned long fBlocksRead = 0;
    // Blocks are read only through the device held alone; held from the
    // first read of a write to its end.
    DeviceRef fAcquired = 0;

    static DeviceChooser sChooseDevice;
};

// True when all 2048 bytes are zero.
bool BlockIsEmpty(const char* block);
// Megabytes as device blocks; -50 when the count passes 32 bits.
unsigned long MBToBlocks(unsigned long mb, unsigned long blockSize);
unsigned long BlocksToMB(unsigned long blocks, unsigned long blockSize);
