// Which devices are recorders and which recorder class drives each: the
// supported-drive list from the application's resources, matching a drive's
// inquiry text against it, creating and initialising the recorder, and
// choosing the current recorder among the scanned devices.
#pragma once

#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/devices/tDriveID.h"

#include <vector>

class CRecorder;
struct tMMCDriveDescription;
struct tWriterDescription;

class URecorder {
public:
    // Driver families of the list.
    enum : SInt32 { kMMCFamily = 18, kDVDFamily = 22, kPioneerDVDFamily = 24, kMtFujiFamily = 27, kMMC3Family = 39 };

    // Loads the list once, from the resource file current at the first call
    // (the application's); throws -192 when it holds no drive.
    static void Init();
    static void CollectWriterDescriptions();
    static void CollectWriterDescriptionsFromCurrentResourceFile();
    // Of two entries with the same identification the higher rank is kept,
    // the earlier one on equal ranks.
    static void AddDriveID(const tDriveID& id);
    // Drops the list, so that the next Init loads it again.
    static void Reset();
    static const std::vector<tDriveID>& SupportedDrives() { return cSupportedDrives; }

    // The entry for a device, known by its identification text (length-
    // prefixed) or, when that is null, by its inquiry data.
    static bool GetDriveID(DeviceRef device, const unsigned char* identification, tDriveID& id);
    // An initialised recorder for the device; null when it is not supported.
    static CRecorder* CreateRecorder(DeviceRef device, const unsigned char* identification);
    static CRecorder* CreateRecorder(DeviceRef device, tDriveID& id);

    // Makes the recorder of the given default writer (the preferences' one)
    // the current recorder; none when the device does not answer.
    static void FindDefaultRecorder(DeviceRef defaultWriter);
    // Moves the current recorder to the next device that is a recorder.
    static void FindRecorder();

    // The resource file that was current at the first Init.
    static short MainResFile() { return cMainResFile; }
    static SInt32 GetDefaultSCSIMode() { return cDefaultSCSIMode; }
    static void SetDefaultSCSIMode();

private:
    static bool FindGenericDriveID(DeviceRef device, const unsigned char* deviceText, tDriveID& id);

    static std::vector<tDriveID> cSupportedDrives;
    static short cMainResFile;
    static SInt32 cDefaultSCSIMode;
};

// The drive's description resources from the application's resource file;
// false when missing or short.
bool FindWriterDescription(const tDriveID& id, tWriterDescription& description);
bool FindMMCDriveDescription(const tDriveID& id, tMMCDriveDescription& description);
// The device text begins with the entry text, without regard to case or
// diacritics.
bool SameDeviceID(const unsigned char* entryText, const unsigned char* deviceText);
