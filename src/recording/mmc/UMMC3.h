// The MMC-3 and DVD commands: configuration and profiles, performance and
// streaming, DVD+RW formatting, DVD structures, format capacities and media
// events. Answers as in UMMC.h.
#pragma once

#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/mmc/MMCRecords.h"

class UMMC3 {
public:
    static constexpr UInt16 kProfileListFeature = 0;
    enum : UInt8 { kAllFeatures = 0, kCurrentFeatures = 1, kOneFeature = 2 };

    static OSErr GetConfiguration(DeviceRef device, char* buffer, UInt16 length, UInt16 feature,
                                  UInt8 requestType);
    // The same, telling how many bytes of the reply arrived.
    static OSErr GetConfiguration(DeviceRef device, char* buffer, UInt16 length, UInt16 feature,
                                  UInt8 requestType, long* received);
    // Copies the descriptor of one feature, as far as length bytes, into the
    // cleared buffer. A reply shorter than its data length, or a descriptor
    // longer than the reply, is UDevices::kBadReplyErr.
    static OSErr GetFeatureDescriptor(DeviceRef device, char* buffer, long length, UInt16 feature);
    // The same for the first feature from startingFeature on (drives before
    // MMC-3 are always asked from feature 0).
    static OSErr ReadFeatureDescriptor(DeviceRef device, char* buffer, long length, UInt16 startingFeature);
    static Boolean FeatureIsCurrent(DeviceRef device, UInt16 feature);
    static OSErr GetProfileList(DeviceRef device, tProfileList& list);
    static Boolean IsMMC3(DeviceRef device);
    static Boolean HasProfile(const tProfileList& list, UInt16 profile);

    // type selects the reply (3: write speeds); the CDB asks for as many
    // descriptors as length holds.
    static OSErr GetPerformance(DeviceRef device, UInt8 type, UInt8 dataType, UInt32 address, long length,
                                char* buffer);
    static OSErr GetPerformance(DeviceRef device, UInt8 type, UInt8 dataType, UInt32 address, long length,
                                char* buffer, long* received);
    // The write speeds; the record's second word then holds their count.
    // A data length that holds part of a descriptor is -50; one that
    // announces more than arrived, UDevices::kBadReplyErr.
    static OSErr GetWriteSpeeds(DeviceRef device, tWriteSpeedData& data);
    // Stores the count of whole descriptors of a reply as read, at most the
    // 25 the record holds; -50 when the data length ends inside the first.
    static OSErr CountWriteSpeeds(tWriteSpeedData& data);
    static OSErr SetStreaming(DeviceRef device, tStreamingPerformanceDescriptor& descriptor);
    static OSErr SetStreaming(DeviceRef device, const tWriteSpeedDescriptor& speed);
    // Lets the drive return to its own streaming defaults.
    static OSErr SetDefaultStreamingDescriptor(DeviceRef device);
    // Speeds as multiples of the base speed: 1385 kB/s for DVD, 172 for CD.
    static short WriteSpeedDescriptorToSpeed(const tWriteSpeedDescriptor& descriptor, Boolean isDVD);
    // The first descriptor of that speed; 0 when none has it.
    static short FindSpeedDescriptorIndex(const tWriteSpeedData& data, short speed, Boolean isDVD);

    static OSErr FormatDVDPlusRW(DeviceRef device, Boolean immediate, Boolean restart, UInt32 blocks);

    static OSErr ReadDVDStructure(DeviceRef device, UInt8 format, char* buffer, UInt16 length, UInt32 address,
                                  UInt8 layer);
    static OSErr ReadDVDStructurePhysicalData(DeviceRef device, tDVDStructurePhysicalData& data);

    static OSErr ReadFormatCapacities(DeviceRef device, char* buffer, UInt16 length);
    static OSErr ReadFormatCapacities(DeviceRef device, tCapacityData& data);
    // The current or maximum capacity, replaced by the last full-format
    // (type 0x26) capacity the drive lists.
    static OSErr GetDVDPlusRWMaxCapacityDescriptor(DeviceRef device, tFormattableCapacityDescriptor& descriptor);

    static OSErr GetEventStatusNotification(DeviceRef device, char* buffer, UInt16 length, Boolean polled,
                                            UInt8 classes);
    static OSErr GetMediaEventStatus(DeviceRef device, tMediaEventStatus& status);
};
