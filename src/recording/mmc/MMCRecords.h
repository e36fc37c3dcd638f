// The data records of the MMC commands: replies as the drive sends them and
// parameter lists as it expects them. Each keeps the drive's bytes
// (big-endian) and reads and writes its fields in place, field by field.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

#include <cstring>

// READ DISC INFORMATION.
struct tDiscInformationBlock {
    static constexpr long kSize = 34;
    enum : UInt8 { kDiscEmpty = 0, kDiscIncomplete = 1, kDiscComplete = 2 };

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt16 Length() const { return ReadBE16(bytes); }
    Boolean IsErasable() const { return (bytes[2] & 0x10) != 0; }
    UInt8 LastSessionState() const { return (bytes[2] >> 2) & 3; }
    UInt8 DiscStatus() const { return bytes[2] & 3; }
    UInt8 FirstTrack() const { return bytes[3]; }
    UInt8 NumSessions() const { return bytes[4]; }
    UInt8 FirstTrackInLastSession() const { return bytes[5]; }
    UInt8 LastTrackInLastSession() const { return bytes[6]; }
    UInt8 BackgroundFormatStatus() const { return bytes[7] & 3; }
    // 0x00 CD-DA or CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA, 0xFF undefined.
    UInt8 DiscType() const { return bytes[8]; }
    UInt32 DiscIdentification() const { return ReadBE32(bytes + 12); }
    // Minute, second and frame.
    const UInt8* LeadInStart() const { return bytes + 17; }
    const UInt8* LastPossibleLeadOutStart() const { return bytes + 21; }
    const UInt8* BarCode() const { return bytes + 24; }
    UInt8 DiscApplicationCode() const { return bytes[32]; }
    UInt8 NumOPCTables() const { return bytes[33]; }
};

// READ TRACK INFORMATION.
struct tTrackInformationBlock {
    static constexpr long kSize = 28;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt16 Length() const { return ReadBE16(bytes); }
    UInt8 TrackNumber() const { return bytes[2]; }
    UInt8 SessionNumber() const { return bytes[3]; }
    Boolean IsDamaged() const { return (bytes[5] & 0x20) != 0; }
    Boolean IsCopy() const { return (bytes[5] & 0x10) != 0; }
    UInt8 TrackMode() const { return bytes[5] & 0x0F; }
    Boolean IsReservedTrack() const { return (bytes[6] & 0x80) != 0; }
    Boolean IsBlank() const { return (bytes[6] & 0x40) != 0; }
    Boolean IsPacket() const { return (bytes[6] & 0x20) != 0; }
    Boolean IsFixedPacket() const { return (bytes[6] & 0x10) != 0; }
    UInt8 DataMode() const { return bytes[6] & 0x0F; }
    Boolean LastRecordedAddressValid() const { return (bytes[7] & 0x02) != 0; }
    Boolean NextWritableAddressValid() const { return (bytes[7] & 0x01) != 0; }
    SInt32 TrackStart() const { return SInt32(ReadBE32(bytes + 8)); }
    SInt32 NextWritableAddress() const { return SInt32(ReadBE32(bytes + 12)); }
    SInt32 FreeBlocks() const { return SInt32(ReadBE32(bytes + 16)); }
    SInt32 FixedPacketSize() const { return SInt32(ReadBE32(bytes + 20)); }
    SInt32 TrackSize() const { return SInt32(ReadBE32(bytes + 24)); }
};

// Mode page 0x2A from its page code on.
struct tCDCapabilitiesAndStatusPage {
    static constexpr long kSize = 22;
    static constexpr short kPageCode = 0x2A;
    static constexpr UInt8 kTrayLoading = 1;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt8 PageCode() const { return bytes[0] & 0x3F; }
    Boolean WritesCDR() const { return (bytes[3] & 0x01) != 0; }
    Boolean WritesCDRW() const { return (bytes[3] & 0x02) != 0; }
    Boolean CanTestWrite() const { return (bytes[3] & 0x04) != 0; }
    Boolean HasBufferUnderrunProtection() const { return (bytes[4] & 0x80) != 0; }
    UInt8 LoadingMechanism() const { return bytes[6] >> 5; }
    // kB/s, and the buffer in KiB.
    UInt16 MaxReadSpeed() const { return ReadBE16(bytes + 8); }
    UInt16 BufferSize() const { return ReadBE16(bytes + 12); }
    UInt16 CurrentReadSpeed() const { return ReadBE16(bytes + 14); }
    UInt16 MaxWriteSpeed() const { return ReadBE16(bytes + 18); }
    UInt16 CurrentWriteSpeed() const { return ReadBE16(bytes + 20); }
};

// Mode page 0x05 from its page code on: how the drive writes the next track.
struct tWriteParametersPage {
    static constexpr long kSize = 56;
    static constexpr short kPageCode = 0x05;
    enum : UInt8 { kPacket = 0, kTrackAtOnce = 1, kSessionAtOnce = 2, kRaw = 3 };

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt8 PageCode() const { return bytes[0] & 0x3F; }
    UInt8 PageLength() const { return bytes[1]; }
    Boolean BufferUnderrunFree() const { return Bit(2, 6); }
    void SetBufferUnderrunFree(bool on) { SetBit(2, 6, on); }
    Boolean LinkSizeValid() const { return Bit(2, 5); }
    Boolean TestWrite() const { return Bit(2, 4); }
    void SetTestWrite(bool on) { SetBit(2, 4, on); }
    UInt8 WriteType() const { return bytes[2] & 0x0F; }
    void SetWriteType(UInt8 type) { bytes[2] = UInt8((bytes[2] & 0xF0) | (type & 0x0F)); }
    UInt8 MultiSession() const { return bytes[3] >> 6; }
    void SetMultiSession(UInt8 value) { bytes[3] = UInt8((bytes[3] & 0x3F) | ((value & 3) << 6)); }
    Boolean FixedPacket() const { return Bit(3, 5); }
    void SetFixedPacket(bool on) { SetBit(3, 5, on); }
    Boolean Copy() const { return Bit(3, 4); }
    void SetCopy(bool on) { SetBit(3, 4, on); }
    UInt8 TrackMode() const { return bytes[3] & 0x0F; }
    void SetTrackMode(UInt8 mode) { bytes[3] = UInt8((bytes[3] & 0xF0) | (mode & 0x0F)); }
    UInt8 DataBlockType() const { return bytes[4] & 0x0F; }
    void SetDataBlockType(UInt8 type) { bytes[4] = UInt8((bytes[4] & 0xF0) | (type & 0x0F)); }
    UInt8 HostApplicationCode() const { return bytes[7]; }
    void SetHostApplicationCode(UInt8 code) { bytes[7] = code; }
    UInt8 SessionFormat() const { return bytes[8]; }
    void SetSessionFormat(UInt8 format) { bytes[8] = format; }
    UInt16 AudioPauseLength() const { return ReadBE16(bytes + 14); }
    void SetAudioPauseLength(UInt16 blocks) { WriteBE16(bytes + 14, blocks); }
    // The four subheader bytes of XA sectors.
    UInt8* SubHeader() { return bytes + 48; }

private:
    bool Bit(int byte, int bit) const { return (bytes[byte] >> bit) & 1; }
    void SetBit(int byte, int bit, bool on) {
        bytes[byte] = UInt8(on ? bytes[byte] | (1 << bit) : bytes[byte] & ~(1 << bit));
    }
};

// The Profile List feature (0) as GET CONFIGURATION returns it: a 4-byte
// feature header whose byte 3 is the additional length, then 4-byte profile
// descriptors (profile number, current bit, reserved).
struct tProfileList {
    static constexpr long kSize = 260;
    static constexpr short kCapacity = short((kSize - 4) / 4);

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt16 FeatureCode() const { return ReadBE16(bytes); }
    UInt8 AdditionalLength() const { return bytes[3]; }
    // The descriptors the additional length names, as far as the record holds them.
    short Count() const {
        short count = short(AdditionalLength() / 4);
        return count > kCapacity ? kCapacity : count;
    }
    UInt16 Profile(short i) const { return ReadBE16(bytes + 4 + 4 * i); }
    Boolean IsCurrent(short i) const { return (bytes[4 + 4 * i + 2] & 1) != 0; }
};

// One write speed of GET PERFORMANCE type 3.
struct tWriteSpeedDescriptor {
    static constexpr long kSize = 16;

    UInt8 bytes[kSize];

    UInt8 WriteRotationControl() const { return (bytes[0] >> 3) & 3; }
    Boolean RestoreDefaults() const { return (bytes[0] & 0x04) != 0; }
    Boolean Exact() const { return (bytes[0] & 0x02) != 0; }
    Boolean MountRainier() const { return (bytes[0] & 0x01) != 0; }
    UInt32 EndAddress() const { return ReadBE32(bytes + 4); }
    // kB/s.
    UInt32 ReadSpeed() const { return ReadBE32(bytes + 8); }
    UInt32 WriteSpeed() const { return ReadBE32(bytes + 12); }
};

// The GET PERFORMANCE reply of type 3: the data length, then up to 25 write
// speed descriptors. Once read, the second word holds the descriptor count.
struct tWriteSpeedData {
    static constexpr long kHeaderSize = 8;
    static constexpr short kCapacity = 25;
    static constexpr long kSize = kHeaderSize + kCapacity * tWriteSpeedDescriptor::kSize;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt32 DataLength() const { return ReadBE32(bytes); }
    SInt32 Count() const { return SInt32(ReadBE32(bytes + 4)); }
    void SetCount(SInt32 count) { WriteBE32(bytes + 4, UInt32(count)); }
    tWriteSpeedDescriptor Descriptor(short i) const {
        tWriteSpeedDescriptor d;
        std::memcpy(d.bytes, bytes + kHeaderSize + i * tWriteSpeedDescriptor::kSize, sizeof d.bytes);
        return d;
    }
};

// The parameter list of SET STREAMING.
struct tStreamingPerformanceDescriptor {
    static constexpr long kSize = 28;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    void SetFlags(UInt8 writeRotationControl, bool restoreDefaults, bool exact, bool randomAccess) {
        bytes[0] = UInt8(((writeRotationControl & 3) << 3) | (restoreDefaults ? 0x04 : 0) | (exact ? 0x02 : 0) |
                         (randomAccess ? 0x01 : 0));
    }
    UInt8 WriteRotationControl() const { return (bytes[0] >> 3) & 3; }
    Boolean RestoreDefaults() const { return (bytes[0] & 0x04) != 0; }
    void SetStartAddress(UInt32 v) { WriteBE32(bytes + 4, v); }
    void SetEndAddress(UInt32 v) { WriteBE32(bytes + 8, v); }
    void SetReadSize(UInt32 v) { WriteBE32(bytes + 12, v); }
    void SetReadTime(UInt32 v) { WriteBE32(bytes + 16, v); }
    void SetWriteSize(UInt32 v) { WriteBE32(bytes + 20, v); }
    void SetWriteTime(UInt32 v) { WriteBE32(bytes + 24, v); }
    UInt32 StartAddress() const { return ReadBE32(bytes + 4); }
    UInt32 EndAddress() const { return ReadBE32(bytes + 8); }
    UInt32 ReadSize() const { return ReadBE32(bytes + 12); }
    UInt32 ReadTime() const { return ReadBE32(bytes + 16); }
    UInt32 WriteSize() const { return ReadBE32(bytes + 20); }
    UInt32 WriteTime() const { return ReadBE32(bytes + 24); }
};

// One capacity of READ FORMAT CAPACITIES.
struct tFormattableCapacityDescriptor {
    static constexpr long kSize = 8;

    UInt8 bytes[kSize];

    UInt32 NumBlocks() const { return ReadBE32(bytes); }
    UInt8 FormatType() const { return bytes[4] >> 2; }
    UInt32 TypeDependentParameter() const { return ReadBE32(bytes + 4) & 0x00FFFFFF; }
};

// The READ FORMAT CAPACITIES reply: a 4-byte header whose byte 3 is the
// capacity list length, then 8-byte descriptors.
struct tCapacityData {
    static constexpr long kSize = 260;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt8 ListLength() const { return bytes[3]; }
    // The descriptors the list length names, as far as the record holds them.
    short Count() const {
        long count = ListLength() / tFormattableCapacityDescriptor::kSize;
        long room = (kSize - 4) / tFormattableCapacityDescriptor::kSize;
        return short(count < room ? count : room);
    }
    tFormattableCapacityDescriptor Descriptor(short i) const {
        tFormattableCapacityDescriptor d;
        std::memcpy(d.bytes, bytes + 4 + i * tFormattableCapacityDescriptor::kSize, sizeof d.bytes);
        return d;
    }
};

// GET EVENT STATUS NOTIFICATION, media class.
struct tMediaEventStatus {
    static constexpr long kSize = 8;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt8 EventCode() const { return bytes[4] & 0x0F; }
    Boolean MediaPresent() const { return (bytes[5] & 0x02) != 0; }
    Boolean TrayOpen() const { return (bytes[5] & 0x01) != 0; }
};

// The first bytes of READ DVD STRUCTURE format 0 (physical format).
struct tDVDStructurePhysicalData {
    static constexpr long kSize = 22;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    UInt16 Length() const { return ReadBE16(bytes); }
    UInt8 BookType() const { return bytes[4] >> 4; }
    UInt8 PartVersion() const { return bytes[4] & 0x0F; }
    UInt8 NumLayers() const { return UInt8(((bytes[6] >> 5) & 3) + 1); }
    UInt32 StartSector() const { return ReadBE32(bytes + 8) & 0x00FFFFFF; }
    UInt32 EndSector() const { return ReadBE32(bytes + 12) & 0x00FFFFFF; }
    UInt32 EndSectorLayer0() const { return ReadBE32(bytes + 16) & 0x00FFFFFF; }
};
