// The emulated MMC recorder: a drive that answers MMC commands in-process and
// keeps its medium in a file. It is a backend of the same transport as the
// real drives, so everything above the transport runs unchanged on it; the
// program uses it where no drive is attached, and the tests drive it.
#pragma once

#include "base/Clock.h"
#include "iokit/SCSIChannel.h"
#include "iokit/mmcsim/MmcSimDVD.h"
#include "iokit/mmcsim/MmcSimDisc.h"
#include "iokit/mmcsim/MmcSimExclusiveHolders.h"
#include "iokit/mmcsim/MmcSimFaults.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MmcSimCommand;

struct MmcSimIdentity {
    std::string vendor = "KAVOR";
    std::string product = "EMULATED MMC";
    std::string revision = "1.00";
    std::string serial;
};

// What the drive says it can do.
struct MmcSimCapabilities {
    // Answers GET CONFIGURATION and GET PERFORMANCE; an older drive refuses them.
    bool mmc3 = true;
    // Fastest write and read, in multiples of 1x (CD 176.4 kB/s, DVD 1385 kB/s).
    UInt16 maxCDSpeed = 40;
    UInt16 maxDVDSpeed = 8;
    // The profiles of the profile list, in its order; they also decide which
    // features the drive has.
    std::vector<UInt16> profiles{0x0012, 0x001A, 0x001B, 0x0014, 0x0011, 0x0010, 0x000A, 0x0009, 0x0008};
    // Some drives take data block type 11 (mode 2 with its subheader) in
    // MODE SELECT but keep 13 in its place, as MODE SENSE then shows.
    bool subheaderBlocksAs13 = false;
    // Writes a disc at once from a cue sheet (write type 2); raw writing
    // (type 3) is always there.
    bool sessionAtOnce = true;
    // The vendor's high-quality audio write type 8.
    bool highQualityAudio = false;
    // A drive that prints disc tattoos, with the free radius range its
    // page 0x31 reports (inner, outer).
    bool tattoo = false;
    UInt16 tattooInner = 0;
    UInt32 tattooOuter = 0;

    bool HasProfile(UInt16 profile) const;
};

struct MmcSimConfig {
    // 5 a recorder; 0 a disk and 1 a tape drive (MmcSimPeripheral.h).
    int peripheralType = 5;
    // A disk's block size; 0 takes 512.
    UInt32 blockSize = 0;
    MmcSimIdentity identity;
    MmcSimCapabilities capabilities;
    std::string mediumPath;
    MmcSimMedium medium = MmcSimMedium::CDR;
    // Blocks; 0 takes the medium's usual size.
    UInt32 capacity = 0;
    std::vector<std::string> faultRules;
    // Blank media waiting beside the drive, of the same type and capacity:
    // each time the tray closes after an eject the next one is loaded in
    // place of the disc that came out, as an operator or a disc changer
    // would, so that several copies can be written without anyone there.
    std::vector<std::string> nextMedia;
};

// Time a loaded disc takes to become ready.
inline constexpr std::int64_t kMmcSimSpinUpNanos = 1000000000LL;
// The drive's write buffer.
inline constexpr UInt32 kMmcSimBufferBytes = 2048 * 1024;
// Size of the write parameters page, header bytes included.
inline constexpr int kMmcSimWriteParametersSize = 0x32 + 2;

// The write parameters page as a drive starts with it: track at once, data
// mode 1, a 150-block audio pause.
void MmcSimDefaultWriteParameters(UInt8* page);

class MmcSimDrive : public SCSIDeviceBackend, public std::enable_shared_from_this<MmcSimDrive> {
public:
    // Null with a reason when the medium or a fault rule is unusable. The
    // clock defaults to the program's current clock.
    static std::shared_ptr<MmcSimDrive> Create(const MmcSimConfig& config, std::string* error,
                                               Clock* clock = nullptr);

    IOReturn OpenChannel(bool exclusive, std::unique_ptr<SCSIChannel>& channel) override;
    bool GetMediaSize(UInt64* blockCount, UInt32* blockSize) override;

    // Runs one command. A channel without exclusive use is refused while
    // another channel holds the drive exclusively.
    IOReturn Execute(const SCSICommand& command, SCSIResult& result, bool fromExclusive);
    void CloseChannel(bool exclusive);

    // The operator's hands: the tray button and a disc change.
    void PressTrayButton();
    MmcSimFaults& Faults() { return fFaults; }
    // The written disc as an ISO file (the first data track's user data) or
    // as raw sectors with a cue sheet; false with a reason.
    bool ExportISO(const std::string& path, std::string* error);
    bool ExportBinCue(const std::string& binPath, const std::string& cuePath, std::string* error);
    bool ExportSubchannel(const std::string& path, std::string* error);
    // Every command block received, in order.
    std::vector<std::vector<UInt8>> CommandLog();
    void ClearCommandLog();

    // What the handlers read and change; the drive's lock is held while they run.
    struct State {
        MmcSimIdentity identity;
        MmcSimCapabilities capabilities;
        MmcSimDisc disc;
        // The speeds SET CD SPEED chose, in kB/s; 0 for the fastest.
        UInt16 writeSpeed = 0;
        UInt16 readSpeed = 0;
        // Bytes waiting in the write buffer, as of the clock reading `bufferAt`.
        UInt64 bufferFill = 0;
        std::int64_t bufferAt = 0;
        // A long operation started with the immediate bit runs until then.
        std::int64_t busyUntil = 0;
        bool trayOpen = false;
        bool removalPrevented = false;
        std::int64_t readyAt = 0;
        // The media event not yet reported (0 none, 2 new media, 3 removal).
        UInt8 mediaEvent = 0;
        SCSI_Sense_Data lastSense = {};
        UInt8 writeParameters[kMmcSimWriteParametersSize] = {};
        // A disc being written at once: the accepted cue sheet, the next
        // block address the drive takes, the lead-in R-W symbols and a raw
        // write's sub-channel.
        struct DiscAtOnce {
            std::vector<UInt8> cueSheet;
            bool started = false;
            SInt64 next = 0;
            std::vector<UInt8> symbols;
            std::vector<UInt8> subchannel;
        } dao;
        MmcSimDVDState dvd;
    };
    State& GetState() { return fState; }
    Clock& GetClock() { return fClock ? *fClock : CurrentClock(); }
    // Lets the write buffer empty at the current write speed up to now.
    void DrainBuffer();
    // How long writing this many CD blocks (or the buffer's content) takes.
    std::int64_t WriteNanos(UInt64 blocks);
    std::int64_t BufferNanos();
    // A long operation: with the immediate bit the drive answers at once and
    // stays busy for `nanos`; without it the work is done when it answers.
    void RunLongOperation(bool immediate, std::int64_t nanos);
    // As CheckReady, and fails with "long write in progress" while busy.
    bool CheckIdle(MmcSimCommand& command);
    // Fails the command with the sense a not-ready drive gives; false then.
    bool CheckReady(MmcSimCommand& command);
    // Tray moves, as a command or the button makes them; false when the
    // medium is locked in. Closing the tray after an eject loads the next
    // medium of the stack, while there is one.
    bool EjectTray();
    void LoadTray();
    // The media not loaded yet, in the order they will be.
    std::vector<std::string> WaitingMedia();

private:
    explicit MmcSimDrive(Clock* clock) : fClock(clock) {}
    void InitWriteParameters();
    void LoadNextMedium();

    Clock* fClock;
    std::mutex fLock;
    State fState;
    MmcSimFaults fFaults;
    MmcSimExclusiveHolders fExclusiveHolders;
    MmcSimMedium fStackMedium = MmcSimMedium::None;
    UInt32 fStackCapacity = 0;
    std::vector<std::string> fNextMedia;
    // The disc in the tray came out since the tray last closed.
    bool fEjected = false;
    std::vector<std::vector<UInt8>> fLog;
};
