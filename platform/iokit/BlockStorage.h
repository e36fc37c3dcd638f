// Registry names of block storage: the driver the system has for a CD or DVD
// drive, and the medium in it, with the properties the source-drive code
// reads.
#pragma once

inline constexpr const char* kIOBlockStorageDriverClass = "IOBlockStorageDriver";
inline constexpr const char* kIOCDBlockStorageDriverClass = "IOCDBlockStorageDriver";
inline constexpr const char* kIODVDBlockStorageDriverClass = "IODVDBlockStorageDriver";
inline constexpr const char* kIOMediaClass = "IOMedia";

// Driver properties: what the drive reads and writes, as bit sets.
inline constexpr const char* kIOPropertyCDFeatures = "CD Features";
inline constexpr const char* kIOPropertyDVDFeatures = "DVD Features";
// CD features: reads CDs, writes CD-R, writes CD-RW.
inline constexpr long kCDFeaturesRead = 2, kCDFeaturesWriteOnce = 4, kCDFeaturesReWrite = 8;
// DVD features: reads DVDs, writes DVD-R, DVD-RAM, DVD-RW.
inline constexpr long kDVDFeaturesRead = 2, kDVDFeaturesWriteOnce = 4, kDVDFeaturesRandomWrite = 8,
                      kDVDFeaturesReWrite = 16;

// Medium properties. "Whole" is a number, 1 for the whole medium; "Size" is
// in bytes; "BSD Name" names the device file under /dev/.
inline constexpr const char* kIOMediaWholeKey = "Whole";
inline constexpr const char* kIOBSDNameKey = "BSD Name";
inline constexpr const char* kIOMediaSizeKey = "Size";
inline constexpr const char* kIOMediaPreferredBlockSizeKey = "Preferred Block Size";
inline constexpr const char* kIOMediaTypeKey = "Type";
inline constexpr const char* kIOMediaTOCKey = "TOC";

// The node between a CD or DVD drive and its block-storage driver; setting
// its "TrayState" to true opens the tray.
inline constexpr const char* kIOCompactDiscServicesClass = "IOCompactDiscServices";
inline constexpr const char* kIODVDServicesClass = "IODVDServices";
inline constexpr const char* kIOTrayStateKey = "TrayState";

// The drive's identity as the block-storage layer describes it (the keys of
// its "Device Characteristics" dictionary, flattened with a "/").
inline constexpr const char* kIOPropertyDeviceCharacteristicsKey = "Device Characteristics";
inline constexpr const char* kIOPropertyVendorNameKey = "Device Characteristics/Vendor Name";
inline constexpr const char* kIOPropertyProductNameKey = "Device Characteristics/Product Name";
inline constexpr const char* kIOPropertyProductRevisionLevelKey = "Device Characteristics/Product Revision Level";
