// The UDF volume structures: the descriptors of the volume descriptor
// sequences, the integrity sequence, the anchors, the file set and the root's
// file entry.
#include "src/builders/udf/CUDFBuilder.h"

#include "base/Endian.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/udf/UDFAttributes.h"
#include "src/builders/udf/UDFStructures.h"
#include "src/images/sectors/CSectorizer.h"

#include <cstring>

using namespace udf;

namespace {

constexpr long kDescriptorLength = 512;
// 440 fixed bytes and one partition map of 6.
constexpr long kLogicalVolumeLength = 446;
constexpr long kUnallocatedLength = 24;
// 80 fixed bytes, two 4-byte table entries and 46 bytes of implementation use.
constexpr long kIntegrityLength = 134;
constexpr char kDomain[] = "*OSTA UDF Compliant";
constexpr UInt8 kDomainWriteProtected = 3;
// The three fixed lines of the volume's implementation information.
constexpr const char* kInfoLines[] = {"Kavor DVD", "Kavor disc mastering", "kavor@localhost"};

// The domain flags at byte 26 of the identifier set both the hard and the soft write protection.
void SetDomain(UInt8* out) {
    Setregid(out, 0, kDomain);
    out[26] = kDomainWriteProtected;
}

} // namespace

void CUDFBuilder::UDFBuildPrimaryVolumeDescriptor(CSectorizer* sectorizer, const TCFString& name) {
    UInt8 d[kDescriptorLength] = {};
    // Offset 16 gives the place in the sequence: 0 here, then 1 to 4 in the implementation use,
    // partition, logical volume and unallocated space descriptors. A change of order in
    // WriteVolumeDescriptorSequence has to be made in these numbers too.
    WriteLE32(d + 16, 0);
    WriteLE32(d + 20, 0);
    mac2dstring(name, d + 24, 32);
    WriteLE16(d + 56, 1);
    WriteLE16(d + 58, 1);
    WriteLE16(d + 60, 2);
    WriteLE16(d + 62, 2);
    WriteLE32(d + 64, 1);
    WriteLE32(d + 68, 1);
    char hex[20];
    // The volume set identifier is made from the last write time in hexadecimal, so that volumes
    // written at different times can be told apart.
    NumToHexString(MacTime2VideoTime(fPrivate->fLastWriteTime), hex, 8);
    mac2dstring(TCFString(hex), d + 72, 128);
    initCharSet(d + 200);
    initCharSet(d + 264);
    std::memcpy(d + 376, fRecordingTime, 12);
    SetDeveloperID(d + 388);
    // The tag in the first 16 bytes is filled in last, because its CRC covers the fields behind it
    // and its location is the sector about to be written.
    ValidateDescriptor(d, kTagPrimaryVolume, kDescriptorLength, UInt32(sectorizer->GetCurrentSector()));
    WriteDescriptor(sectorizer, d, kDescriptorLength);
}

void CUDFBuilder::UDFBuildImplementationUseVolumeDescriptor(CSectorizer* sectorizer, const TCFString& name) {
    UInt8 d[kDescriptorLength] = {};
    WriteLE32(d + 16, 1);
    Setregid(d + 20, 0, "*UDF LV Info");
    initCharSet(d + 52);
    mac2dstring(name, d + 116, 128);
    // The lines lie at 244, 280 and 316 and end at 352, where the developer identifier starts.
    for (int i = 0; i < 3; ++i)
        mac2dstring(TCFString(kInfoLines[i]), d + 244 + 36 * i, 36);
    SetDeveloperID(d + 352);
    ValidateDescriptor(d, kTagImplementationUse, kDescriptorLength, UInt32(sectorizer->GetCurrentSector()));
    WriteDescriptor(sectorizer, d, kDescriptorLength);
}

void CUDFBuilder::UDFBuildPartitionDescriptor(CSectorizer* sectorizer, long start, long length) {
    UInt8 d[kDescriptorLength] = {};
    WriteLE32(d + 16, 2);
    WriteLE16(d + 20, 1);
    // Partition number 0, which the partition map and the long allocation descriptors refer to.
    WriteLE16(d + 22, 0);
    Setregid(d + 24, 2, "+NSR02");
    // Access type 1 means read-only.
    WriteLE32(d + 184, 1);
    WriteLE32(d + 188, UInt32(start));
    WriteLE32(d + 192, UInt32(length));
    SetDeveloperID(d + 196);
    ValidateDescriptor(d, kTagPartition, kDescriptorLength, UInt32(sectorizer->GetCurrentSector()));
    WriteDescriptor(sectorizer, d, kDescriptorLength);
}

void CUDFBuilder::UDFBuildLogicalVolumeDescriptor(CSectorizer* sectorizer, const TCFString& name,
                                                  long_ad& fileSetExtent) {
    UInt8 d[kLogicalVolumeLength] = {};
    WriteLE32(d + 16, 3);
    initCharSet(d + 20);
    mac2dstring(name, d + 84, 128);
    WriteLE32(d + 212, UInt32(fBlockSize));
    SetDomain(d + 216);
    // This is how a reader gets from the volume to the file set, and from there to the root.
    PutLongAD(d + 248, fileSetExtent);
    // The map table is 6 bytes long and holds one map, written from offset 440: type 1, length 6,
    // volume sequence number 1 and the partition number.
    WriteLE32(d + 264, 6);
    WriteLE32(d + 268, 1);
    SetDeveloperID(d + 272);
    // The extent is given in bytes, so two sectors become 4096.
    WriteLE32(d + 432, UInt32(2048 * fIntegritySequenceLength));
    WriteLE32(d + 436, UInt32(fIntegritySequenceStart));
    d[440] = 1;
    d[441] = 6;
    WriteLE16(d + 442, 1);
    WriteLE16(d + 444, UInt16(fPartitionReference));
    ValidateDescriptor(d, kTagLogicalVolume, kLogicalVolumeLength, UInt32(sectorizer->GetCurrentSector()));
    WriteDescriptor(sectorizer, d, kLogicalVolumeLength);
}

// The count of free extents at offset 20 stays zero, so the descriptor ends after 24 bytes.
void CUDFBuilder::UDFBuildUnallocatedSpaceDescriptor(CSectorizer* sectorizer) {
    UInt8 d[kUnallocatedLength] = {};
    WriteLE32(d + 16, 4);
    ValidateDescriptor(d, kTagUnallocatedSpace, kUnallocatedLength, UInt32(sectorizer->GetCurrentSector()));
    WriteDescriptor(sectorizer, d, kUnallocatedLength);
}

void CUDFBuilder::UDFBuildTerminatingDescriptor(CSectorizer* sectorizer) {
    UInt8 d[kDescriptorLength] = {};
    long location = sectorizer->GetCurrentSector();
    // Inside the partition, locations count from its start.
    long start = PartitionStart();
    // With a partition start of 300, the terminator at sector 37 keeps 37 and the one at 301 gets
    // 1. While the start is still 0, nothing is subtracted.
    if (start > 0 && location >= start) location -= start;
    ValidateDescriptor(d, kTagTerminating, kDescriptorLength, UInt32(location));
    WriteDescriptor(sectorizer, d, kDescriptorLength);
}

// Records the volume as closed and full. The sector count and tree figures are read from the
// builder, so they are right only once PrepareToBuild has settled them.
void CUDFBuilder::UDFBuildLogicalVolumeIntegrityDescriptor(CSectorizer* sectorizer, long partitionStart) {
    UInt8 d[kIntegrityLength] = {};
    std::memcpy(d + 16, fRecordingTime, 12);
    WriteLE32(d + 28, 1);
    WriteLE64(d + 40, UInt64(fPrivate->fSectorCount));
    WriteLE32(d + 72, 1);
    WriteLE32(d + 76, 46);
    // No free blocks; the size that follows is the partition's length, again without the closing
    // anchor.
    WriteLE32(d + 80, 0);
    WriteLE32(d + 84, UInt32(fPrivate->fSectorCount - partitionStart - 1));
    SetDeveloperID(d + 88);
    tISOTreeInfo info{};
    if (fPrivate->fRoot) {
        info.lowestDataStart = 0x7FFFFFFF;
        fPrivate->fRoot->GetUDFTreeInfo(info, 0);
    }
    WriteLE32(d + 120, UInt32(info.files));
    // The root is added to the directories counted below it.
    WriteLE32(d + 124, UInt32(info.directories + 1));
    // UDF revision 1.02, as the lowest to read, the lowest to write and the highest to write.
    WriteLE16(d + 128, 0x0102);
    WriteLE16(d + 130, 0x0102);
    WriteLE16(d + 132, 0x0102);
    ValidateDescriptor(d, kTagIntegrity, kIntegrityLength, UInt32(sectorizer->GetCurrentSector()));
    WriteDescriptor(sectorizer, d, kIntegrityLength);
}

// Written at sector 256 and at the volume's end. Both copies point to the same two sequences of 16
// sectors, 32768 bytes each, and differ only in their tags.
void CUDFBuilder::UDFBuildAVDP(CSectorizer* sectorizer) {
    UInt8 d[kDescriptorLength] = {};
    WriteLE32(d + 16, 2048 * 16);
    WriteLE32(d + 20, UInt32(fMainSequenceStart));
    WriteLE32(d + 24, 2048 * 16);
    WriteLE32(d + 28, UInt32(fReserveSequenceStart));
    ValidateDescriptor(d, kTagAnchor, kDescriptorLength, UInt32(sectorizer->GetCurrentSector()));
    WriteDescriptor(sectorizer, d, kDescriptorLength);
}

void CUDFBuilder::UDFBuildFileSetDescriptor(CSectorizer* sectorizer, const TCFString& name, long_ad& rootICB,
                                            long partitionStart) {
    UInt8 d[kDescriptorLength] = {};
    std::memcpy(d + 16, fRecordingTime, 12);
    WriteLE16(d + 28, 3);
    WriteLE16(d + 30, 3);
    WriteLE32(d + 32, 1);
    WriteLE32(d + 36, 1);
    initCharSet(d + 48);
    mac2dstring(name, d + 112, 128);
    initCharSet(d + 240);
    mac2dstring(name, d + 304, 32);
    // Leads to the root's file entry; the block in it counts from the partition start, like the
    // location in the tag below.
    PutLongAD(d + 400, rootICB);
    SetDomain(d + 416);
    ValidateDescriptor(d, kTagFileSet, kDescriptorLength, UInt32(sectorizer->GetCurrentSector() - partitionStart));
    WriteDescriptor(sectorizer, d, kDescriptorLength);
}

void CUDFBuilder::UDFBuildFileIdentifierDescriptor(CSectorizer* sectorizer, long_ad& icb, unsigned char* name,
                                                   unsigned long* length) {
    UInt8 d[38 + 32 + 256 + 4] = {};
    WriteLE16(d + 16, 1);
    d[18] = 0x0A;
    PutLongAD(d + 20, icb);
    WriteLE16(d + 36, 32);
    SetDeveloperID(d + 38);
    long nameLength = mac2dchars(name, d + 70, 255);
    d[19] = UInt8(nameLength);
    // The 38 fixed bytes, the 32 of the developer identifier and the name are padded to a multiple
    // of 4: a name of 9 bytes makes 79, so 80. The longest name, 255 bytes, gives 328 and still
    // fits the buffer.
    long total = (70 + nameLength + 3) / 4 * 4;
    ValidateDescriptor(d, kTagFileIdentifier, UInt32(total),
                       UInt32(sectorizer->GetCurrentSector() - PartitionStart()));
    // The sector isn't flushed, so more identifiers can follow directly behind this one.
    sectorizer->CopyTo(reinterpret_cast<const char*>(d), total);
    if (length) *length = static_cast<unsigned long>(total);
}

// Writes the entry rootICB points to. It has to be the third block of the partition, after the
// file set descriptor and its terminator.
void CUDFBuilder::UDFBuildRootFileEntry(CSectorizer* sectorizer) {
    CISORootDir* root = fPrivate->fRoot;
    tISONode& own = root->OwnNode();
    UInt8 e[2048] = {};
    const UInt32 block = UInt32(sectorizer->GetCurrentSector() - PartitionStart());
    const Int64 length(root->GetUDFDataLength());
    const UInt32 permissions = (own.flagsB & kISONodeLocked) ? kPermissionsLocked : kPermissionsOpen;
    // One link for the root itself and one for each subfolder, whose parent identifier refers back
    // to it.
    setupPartOfFileEntry(e, kFileTypeDirectory, permissions, UInt16(1 + root->GetNumSubDirectories()), length,
                         own.modificationDate, 0);
    // The attributes lie end to end: 24 bytes of header, 32 of times, 108 of volume information
    // and 88 of Finder information, which gives the offsets 24, 56 and 164.
    UInt8* ea = e + kFileEntryFixedLength;
    PutTimesAttribute(ea + 24, 5, own.creationDate);
    PutVolumeInfo(ea + 56, fPrivate->fLastWriteTime);
    PutFolderFinderInfo(ea + 164, 0, own.finderInfo, own.extFinderInfo);
    // Implementation attributes begin at 56; all ones says there are no application attributes.
    PutAttributeHeader(ea, 56, 0xFFFFFFFF, block);
    WriteLE32(e + 168, kRootAttributes);
    // The root's identifiers follow the file set descriptor, its terminator
    // and this entry.
    long descriptors = WriteAllocationDescriptors(ea + kRootAttributes, 3, length);
    WriteLE32(e + 172, UInt32(descriptors));
    long total = kFileEntryFixedLength + kRootAttributes + descriptors;
    ValidateDescriptor(e, kTagFileEntry, UInt32(total), block);
    WriteDescriptor(sectorizer, e, total);
}
