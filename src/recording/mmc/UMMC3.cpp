/*
 * Asks a drive for its features, profiles, write speeds, DVD structures, format capacities and
 * media events, and sets streaming speeds and DVD+RW formatting. Replies of varying length go
 * through GetReply, whose received count is compared with the length the reply announces before
 * the contents are used. For write speeds, GetWriteSpeeds fills the record and sets its count,
 * FindSpeedDescriptorIndex picks an entry by that count, and SetStreaming turns an entry into a
 * streaming request. Formatting is handed to UMMC::FormatUnit with a parameter list built here. No
 * state is kept between calls.
 */
#include "src/recording/mmc/UMMC3.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kMemFullErr = -108;
constexpr OSErr kShortTransfer = 5;
constexpr tDeviceSyncMode kDefaultMode = 0;
constexpr tDeviceSyncMode kSyncMode = 1;

// GET CONFIGURATION: an 8-byte header whose first word is the data length,
// then the feature descriptors (code, flags, additional length).
constexpr long kConfigurationHeader = 8;
// The additional length in a descriptor leaves out these four bytes, so they are added wherever a
// descriptor's full size is needed.
constexpr long kFeatureHeader = 4;
// The largest allocation a 16-bit length field can ask for.
constexpr long kMaxAllocation = 0xFFFF;

constexpr UInt8 kWriteSpeedPerformance = 3;
constexpr UInt8 kDVDPlusRWFullFormat = 0x26;
// This is a bit mask and not a class number: media events are class 4, hence 1 << 4.
constexpr UInt8 kMediaClass = 0x10;
// With a period of 1000 ms, the size given for it in kilobytes equals the speed in kB/s.
constexpr UInt32 kStreamingTimeMillis = 1000;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

} // namespace

OSErr UMMC3::GetConfiguration(DeviceRef device, char* buffer, UInt16 length, UInt16 feature, UInt8 requestType) {
    // The count is dropped, so callers of this form have only the result code to go by.
    long received = 0;
    return GetConfiguration(device, buffer, length, feature, requestType, &received);
}

OSErr UMMC3::GetConfiguration(DeviceRef device, char* buffer, UInt16 length, UInt16 feature, UInt8 requestType,
                              long* received) {
    unsigned char cdb[10] = {0x46};
    cdb[1] = requestType & 0x03;
    WriteBE16(cdb + 2, feature);
    WriteBE16(cdb + 7, length);
    return UDevices::GetReply(device, length, buffer, cdb, sizeof cdb, received);
}

// Reads in two passes: the first fetches the header to learn the length, the second the whole
// reply. The caller's buffer is zeroed first, so it holds zeros after a failure and also when 0 is
// returned because the drive listed no descriptor. A caller that must tell an absent feature apart
// has to look at the contents.
OSErr UMMC3::ReadFeatureDescriptor(DeviceRef device, char* buffer, long length, UInt16 startingFeature) {
    std::memset(buffer, 0, std::size_t(std::max(length, 0L)));
    UInt8 header[kConfigurationHeader] = {};
    long received = 0;
    OSErr result = GetConfiguration(device, Bytes(header), sizeof header, startingFeature, kOneFeature, &received);
    if (result != 0)
        return result;
    // Only the four bytes of the data length are used from this pass, so the rest of the header is
    // not required.
    if (received < 4)
        return UDevices::kBadReplyErr;
    long dataLength = long(ReadBE32(header));
    if (dataLength == 0)
        return 0;
    // The data length leaves out its own four bytes. A value of 16 makes 20 bytes: 8 of header and
    // a 12-byte descriptor. The sum is done in 64 bits so that a huge announced length is capped
    // and does not wrap.
    long wanted = long(std::min<UInt64>(UInt64(dataLength) + 4, kMaxAllocation));
    std::vector<UInt8> reply;
    // Running out of memory is turned into a result code, as callers expect codes and not
    // exceptions.
    try {
        reply.assign(std::size_t(wanted), 0);
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
    result = GetConfiguration(device, Bytes(reply.data()), UInt16(wanted), startingFeature, kOneFeature, &received);
    if (result != 0)
        return result;
    // The reply holds what its data length announced, and the descriptor its
    // own length announces.
    if (received < wanted)
        return UDevices::kBadReplyErr;
    // The reply ends before a full descriptor header, as it does when only the 8-byte header comes
    // back, so there is nothing to copy.
    if (wanted < kConfigurationHeader + kFeatureHeader)
        return 0;
    const UInt8* descriptor = reply.data() + kConfigurationHeader;
    long described = long(descriptor[3]) + kFeatureHeader;
    // Keeps the copy below inside the reply: with 20 bytes wanted, an additional length of 8 just
    // fits and 9 is refused.
    if (described > wanted - kConfigurationHeader)
        return UDevices::kBadReplyErr;
    // The copy starts at the feature code and not at the reply's header. A longer descriptor is
    // cut to the buffer, and a shorter one leaves zeros behind it.
    std::memcpy(buffer, descriptor, std::size_t(std::min(described, length)));
    return 0;
}

OSErr UMMC3::GetFeatureDescriptor(DeviceRef device, char* buffer, long length, UInt16 feature) {
    return ReadFeatureDescriptor(device, buffer, length, feature);
}

Boolean UMMC3::FeatureIsCurrent(DeviceRef device, UInt16 feature) {
    // Just enough for the 8-byte header and the first four bytes of one descriptor, which hold its
    // code and flags.
    UInt8 reply[12] = {};
    long received = 0;
    if (GetConfiguration(device, Bytes(reply), sizeof reply, feature, kOneFeature, &received) != 0)
        return false;
    // Only a descriptor of that very feature says anything about it.
    if (received < long(sizeof reply) || ReadBE16(reply + kConfigurationHeader) != feature)
        return false;
    // Byte 10 is the descriptor's flags byte, and bit 0 marks the feature as current for the
    // loaded medium. A false answer therefore covers a failed command, an absent feature and one
    // that is merely not current.
    return (reply[10] & 0x01) != 0;
}

OSErr UMMC3::GetProfileList(DeviceRef device, tProfileList& list) {
    return GetFeatureDescriptor(device, Bytes(list.bytes), list.kSize, kProfileListFeature);
}

Boolean UMMC3::IsMMC3(DeviceRef device) {
    tProfileList list;
    // The test is whether the feature request is answered in good form; the profiles in the list
    // are not looked at.
    return GetProfileList(device, list) == 0;
}

Boolean UMMC3::HasProfile(const tProfileList& list, UInt16 profile) {
    for (short i = 0; i < list.Count(); ++i)
        if (list.Profile(i) == profile)
            return true;
    return false;
}

OSErr UMMC3::GetPerformance(DeviceRef device, UInt8 type, UInt8 dataType, UInt32 address, long length,
                            char* buffer) {
    long received = 0;
    return GetPerformance(device, type, dataType, address, length, buffer, &received);
}

OSErr UMMC3::GetPerformance(DeviceRef device, UInt8 type, UInt8 dataType, UInt32 address, long length,
                            char* buffer, long* received) {
    // The CDB asks for a number of descriptors and not bytes, so the 8-byte header is taken off
    // first. A length of 136 leaves 128 bytes, which is 8 descriptors for type 3. A length below
    // 8, or a type not listed, asks for none.
    long room = std::max(length - 8, 0L);
    long descriptors = 0;
    switch (type) {
    case 0: descriptors = room / 16; break;
    case 1: descriptors = room / 8; break;
    case 2: descriptors = room / 2048; break;
    case 3: descriptors = room / 16; break;
    default: break;
    }
    unsigned char cdb[12] = {0xAC};
    cdb[1] = dataType;
    WriteBE32(cdb + 2, address);
    // Capped because the field has 16 bits and a count of 65536 would otherwise be sent as 0.
    WriteBE16(cdb + 8, UInt16(std::min(descriptors, kMaxAllocation)));
    cdb[10] = type;
    return UDevices::GetReply(device, length, buffer, cdb, sizeof cdb, received);
}

OSErr UMMC3::GetWriteSpeeds(DeviceRef device, tWriteSpeedData& data) {
    data.Clear();
    long received = 0;
    OSErr result = GetPerformance(device, kWriteSpeedPerformance, 0, 0, data.kSize, Bytes(data.bytes), &received);
    // A short transfer is normal, since the request covers the full record and a drive may have
    // fewer speeds. The length check below decides whether enough arrived.
    if (result != 0 && result != kShortTransfer)
        return result;
    // The descriptors the data length announces arrive, as far as the record holds them.
    UInt64 announced = UInt64(data.DataLength()) + 4;
    // A data length of 36 announces 40 bytes, so at least 40 must have arrived, or kSize if the
    // record is smaller. Fewer than 8 bytes would not even complete the header.
    if (received < 8 || std::min<UInt64>(announced, UInt64(data.kSize)) > UInt64(received)) {
        data.Clear();
        return UDevices::kBadReplyErr;
    }
    return CountWriteSpeeds(data);
}

OSErr UMMC3::CountWriteSpeeds(tWriteSpeedData& data) {
    // The data length counts the rest of the header and whole descriptors.
    long dataLength = long(data.DataLength());
    // More than the bare header but less than one whole descriptor cannot be a valid list.
    if (dataLength > 4 && dataLength < 4 + tWriteSpeedDescriptor::kSize)
        return kParamErr;
    // With 16-byte descriptors, a data length of 36 gives (36 - 4) / 16 = 2. A length of 4 or less
    // means an empty list, which is not an error.
    long count = dataLength > 4 ? (dataLength - 4) / tWriteSpeedDescriptor::kSize : 0;
    // The drive may announce more speeds than the record can hold, so the count stops at its
    // capacity.
    data.SetCount(SInt32(std::min(count, long(tWriteSpeedData::kCapacity))));
    return 0;
}

OSErr UMMC3::SetStreaming(DeviceRef device, tStreamingPerformanceDescriptor& descriptor) {
    unsigned char cdb[12] = {0xB6};
    WriteBE16(cdb + 9, UInt16(descriptor.kSize));
    return UDevices::SendData(device, descriptor.kSize, Bytes(descriptor.bytes), cdb, sizeof cdb, kSyncMode);
}

// Asks for the descriptor's read and write speeds from block 0 up to its end address. A write
// speed of 5540 kB/s becomes 5540 kB in 1000 ms.
OSErr UMMC3::SetStreaming(DeviceRef device, const tWriteSpeedDescriptor& speed) {
    tStreamingPerformanceDescriptor descriptor;
    descriptor.Clear();
    descriptor.SetFlags(speed.WriteRotationControl(), false, false, false);
    descriptor.SetStartAddress(0);
    descriptor.SetEndAddress(speed.EndAddress());
    descriptor.SetReadSize(speed.ReadSpeed());
    descriptor.SetReadTime(kStreamingTimeMillis);
    descriptor.SetWriteSize(speed.WriteSpeed());
    descriptor.SetWriteTime(kStreamingTimeMillis);
    return SetStreaming(device, descriptor);
}

OSErr UMMC3::SetDefaultStreamingDescriptor(DeviceRef device) {
    tStreamingPerformanceDescriptor descriptor;
    descriptor.Clear();
    // Sets the one flag that the other overload leaves clear; the addresses, sizes and times all
    // stay zero.
    descriptor.SetFlags(0, true, false, false);
    return SetStreaming(device, descriptor);
}

short UMMC3::WriteSpeedDescriptorToSpeed(const tWriteSpeedDescriptor& descriptor, Boolean isDVD) {
    UInt32 speed = descriptor.WriteSpeed();
    // Adding about half the base speed rounds to the nearest multiple. For a DVD 3324 kB/s is 2.4
    // times the base and gives 2; for a CD 706 kB/s gives (706 + 86) / 172 = 4.
    return short(isDVD ? (speed + 693) / 1385 : (speed + 86) / 172);
}

short UMMC3::FindSpeedDescriptorIndex(const tWriteSpeedData& data, short speed, Boolean isDVD) {
    // Holds the stored count within the record, so the loop cannot read past its last descriptor.
    SInt32 count = std::clamp(data.Count(), SInt32(0), SInt32(tWriteSpeedData::kCapacity));
    for (short i = 0; i < count; ++i)
        if (WriteSpeedDescriptorToSpeed(data.Descriptor(i), isDVD) == speed)
            return i;
    // The first descriptor is also the fallback for an unknown speed or an empty list, so 0 alone
    // does not prove a match.
    return 0;
}

OSErr UMMC3::FormatDVDPlusRW(DeviceRef device, Boolean immediate, Boolean restart, UInt32 blocks) {
    UInt8 parameters[12] = {};
    parameters[1] = UInt8(0x80 | (immediate ? 0x02 : 0)); // format options valid
    // The length of the one descriptor that follows the 4-byte list header.
    WriteBE16(parameters + 2, 8);
    WriteBE32(parameters + 4, blocks);
    // The format type sits in the upper six bits of the byte, so 0x26 is sent as 0x98.
    parameters[8] = UInt8(kDVDPlusRWFullFormat << 2);
    parameters[11] = restart ? 1 : 0;
    return UMMC::FormatUnit(device, false, 1, Bytes(parameters), sizeof parameters);
}

OSErr UMMC3::ReadDVDStructure(DeviceRef device, UInt8 format, char* buffer, UInt16 length, UInt32 address,
                              UInt8 layer) {
    unsigned char cdb[12] = {0xAD};
    WriteBE32(cdb + 2, address);
    cdb[6] = layer;
    cdb[7] = format;
    WriteBE16(cdb + 8, length);
    return UDevices::GetData(device, length, buffer, cdb, sizeof cdb, kDefaultMode, 0);
}

OSErr UMMC3::ReadDVDStructurePhysicalData(DeviceRef device, tDVDStructurePhysicalData& data) {
    data.Clear();
    return ReadDVDStructure(device, 0, Bytes(data.bytes), UInt16(data.kSize), 0, 0);
}

OSErr UMMC3::ReadFormatCapacities(DeviceRef device, char* buffer, UInt16 length) {
    unsigned char cdb[10] = {0x23};
    WriteBE16(cdb + 7, length);
    OSErr result = UDevices::GetData(device, length, buffer, cdb, sizeof cdb, kDefaultMode, 0);
    // Callers ask for more than most drives have to say, so a short reply counts as success.
    return result == kShortTransfer ? 0 : result;
}

OSErr UMMC3::ReadFormatCapacities(DeviceRef device, tCapacityData& data) {
    data.Clear();
    return ReadFormatCapacities(device, Bytes(data.bytes), UInt16(data.kSize));
}

// Starts from the first descriptor and replaces it with the last later one of the full DVD+RW
// format type. If none has that type, the first is returned with result 0, so a caller who depends
// on the type should check FormatType().
OSErr UMMC3::GetDVDPlusRWMaxCapacityDescriptor(DeviceRef device, tFormattableCapacityDescriptor& descriptor) {
    tCapacityData data;
    OSErr result = ReadFormatCapacities(device, data);
    if (result != 0)
        return result;
    descriptor = data.Descriptor(0);
    for (short i = 1; i < data.Count(); ++i) {
        tFormattableCapacityDescriptor next = data.Descriptor(i);
        if (next.FormatType() == kDVDPlusRWFullFormat)
            descriptor = next;
    }
    return 0;
}

OSErr UMMC3::GetEventStatusNotification(DeviceRef device, char* buffer, UInt16 length, Boolean polled,
                                        UInt8 classes) {
    unsigned char cdb[10] = {0x4A};
    // With this bit the drive answers at once with its present state and does not wait for an
    // event.
    cdb[1] = polled ? 0x01 : 0;
    cdb[4] = classes;
    WriteBE16(cdb + 7, length);
    return UDevices::GetData(device, length, buffer, cdb, sizeof cdb, kDefaultMode, 0);
}

OSErr UMMC3::GetMediaEventStatus(DeviceRef device, tMediaEventStatus& status) {
    // Emptied first so that an earlier event in the record is not read as a new one.
    status.Clear();
    return GetEventStatusNotification(device, Bytes(status.bytes), UInt16(status.kSize), true, kMediaClass);
}
