// The volume descriptors: the primary descriptor as the builder keeps it
// between builds, the Joliet supplementary descriptor made from it at each
// build, and the set terminator.
#include "src/builders/iso/CISOBuilder.h"

#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/records/ISODates.h"
#include "src/builders/iso/records/ISODirectoryRecord.h"
#include "src/builders/names/ISOFinalNames.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/builders/names/JolietNames.h"
#include "src/images/sectors/CSectorizer.h"

#include <cstring>
#include <string_view>

namespace {

// Descriptor fields.
constexpr long kTypeOffset = 0;
constexpr long kVersionOffset = 6;
constexpr long kFlagsOffset = 7;
constexpr long kSystemIdOffset = 8;
constexpr long kVolumeIdOffset = 40;
constexpr long kIdLength = 32;
constexpr long kSpaceSizeOffset = 80;
constexpr long kEscapeOffset = 88;
constexpr long kSetSizeOffset = 120;
constexpr long kSequenceOffset = 124;
constexpr long kBlockSizeOffset = 128;
constexpr long kPathTableSizeOffset = 132;
constexpr long kLTableOffset = 140;
constexpr long kMTableOffset = 148;
constexpr long kRootRecordOffset = 156;
constexpr long kRootRecordLength = 34;
constexpr long kVolumeSetOffset = 190;
constexpr long kPublisherOffset = 318;
constexpr long kPreparerOffset = 446;
constexpr long kApplicationOffset = 574;
constexpr long kLongIdLength = 128;
constexpr long kCopyrightOffset = 702;
constexpr long kAbstractOffset = 739;
constexpr long kBibliographicOffset = 776;
// Odd, so two-byte text cannot fill it: 702 + 37 = 739, then 776, and 813 where the creation date
// begins.
constexpr long kFileIdLength = 37;
constexpr long kCreationOffset = 813;
constexpr long kModificationOffset = 830;
constexpr long kStructureVersionOffset = 881;
constexpr long kApplicationUseOffset = 883;
constexpr long kXASignatureOffset = 1024;
constexpr long kXASignatureArea = 26; // 1024-1049, cleared without XA

constexpr UInt8 kPrimaryType = 1;
constexpr UInt8 kSupplementaryType = 2;
constexpr UInt8 kTerminatorType = 255;
constexpr char kStandardId[] = "CD001";
constexpr char kXASignature[] = "CD-XA001";
constexpr char kVolumeSetId[] = "NOT_SET";
// The Joliet escape sequence for UCS-2 level 1, by which readers tell this descriptor from other
// supplementary ones.
constexpr char kJolietEscape[] = "%/@";
constexpr std::string_view kApplicationBanner =
    "KAVOR FOR LINUX - ISO 9660, JOLIET AND XA VOLUMES MASTERED SECTOR BY SECTOR.";
constexpr std::string_view kJolietBanner = "Kavor Joliet builder - UCS-2 level 1 names.";
// Both banners must fit 128 bytes in their own encoding: 76 single bytes for the primary, 43
// two-byte characters or 86 bytes for Joliet.
static_assert(kApplicationBanner.size() == 76 && kJolietBanner.size() == 43);
const char* const kBookSignatures[] = {"EB111", "EB211", "EB311", "EB411", "EB011", "EB511"};

// The two values differ only in bit 0x8000, which marks the last one.
constexpr long kDescriptorSubheader = 0x00000900;
constexpr long kLastDescriptorSubheader = 0x00008900;

// Blanks the whole field before copying, so shorter text is padded and empty text gives all
// spaces. Longer text is cut at width, and no terminator is added.
void PutText(UInt8* descriptor, long offset, std::string_view text, long width) {
    std::memset(descriptor + offset, ' ', size_t(width));
    std::memcpy(descriptor + offset, text.data(), std::min(text.size(), size_t(width)));
}

void PutDate(UInt8* descriptor, long offset, UInt32 seconds) {
    MakeISODateTime(reinterpret_cast<ISODateTime*>(descriptor + offset), seconds);
}

// Runs at each build as well as at set-up, since the descriptor is kept while the options may
// change. Clearing the area without XA removes a signature that an earlier build left there.
void PutApplicationUse(UInt8* pvd, short flags, unsigned char language) {
    if (flags & kISOFlagXA)
        std::memcpy(pvd + kXASignatureOffset, kXASignature, 8);
    else
        std::memset(pvd + kXASignatureOffset, 0, kXASignatureArea);
    // The language is an index into the six signatures, so 1 gives EB211; a value above 5 writes
    // none.
    if ((flags & kISOFlagEBook) && language < std::size(kBookSignatures))
        std::memcpy(pvd + kApplicationUseOffset, kBookSignatures[language], 5);
}

// UCS-2 text padded with UCS-2 spaces.
void PutUCS2Text(UInt8* descriptor, long offset, std::string_view text, long width) {
    // Each byte is widened to one big-endian unit, which suits plain ASCII text. With width 128
    // the 43-character banner takes 86 bytes and 21 spaces fill the rest. An odd last byte would
    // be left untouched.
    for (long i = 0; i + 1 < width; i += 2) {
        size_t c = size_t(i / 2);
        WriteBE16(descriptor + offset + i, c < text.size() ? UInt16(UInt8(text[c])) : UInt16(' '));
    }
}

// Gives each descriptor a sector of its own by flushing right after the copy; last is nonzero only
// for the terminator.
void WriteDescriptor(CSectorizer* sectorizer, const UInt8* descriptor, unsigned char last) {
    sectorizer->SetSubheader(kDescriptorSubheader, kLastDescriptorSubheader);
    sectorizer->CopyTo(reinterpret_cast<const char*>(descriptor), CISOBuilderPrivate::kDescriptorSize);
    sectorizer->FlushSector(last);
}

} // namespace

// Sets the fields that stay the same from build to build. Volume name, space size, path tables and
// root record stay zero until BuildPrimaryVolumeDescriptor fills them in.
void CISOBuilderPrivate::InitPVD() {
    std::memset(fPVD, 0, sizeof fPVD);
    fPVD[kTypeOffset] = kPrimaryType;
    std::memcpy(fPVD + 1, kStandardId, 5);
    fPVD[kVersionOffset] = 1;
    // This text is exactly 32 characters long and fills the field without padding.
    PutText(fPVD, kSystemIdOffset, "APPLE COMPUTER, INC., TYPE: 0002", kIdLength);
    WriteBothEndian16(fPVD + kSetSizeOffset, 1);
    WriteBothEndian16(fPVD + kSequenceOffset, 1);
    WriteBothEndian16(fPVD + kBlockSizeOffset, 2048);
    PutText(fPVD, kVolumeSetOffset, kVolumeSetId, kLongIdLength);
    PutText(fPVD, kPublisherOffset, "", kLongIdLength);
    PutText(fPVD, kPreparerOffset, "", kLongIdLength);
    PutText(fPVD, kApplicationOffset, kApplicationBanner, kLongIdLength);
    PutText(fPVD, kCopyrightOffset, "", kFileIdLength);
    PutText(fPVD, kAbstractOffset, "", kFileIdLength);
    PutText(fPVD, kBibliographicOffset, "", kFileIdLength);
    UInt32 now = GetCurrentDateTime();
    PutDate(fPVD, kCreationOffset, now);
    PutDate(fPVD, kModificationOffset, now);
    fPVD[kStructureVersionOffset] = 1;
    PutApplicationUse(fPVD, GetFlags(), fLanguage);
}

// Hands out the builder's own buffer, not a copy. Edits to the publisher, preparer, volume set and
// file identifiers last and reach the Joliet descriptor too; the volume name and root record are
// rewritten by each build.
UInt8* CISOBuilder::GetPVD() {
    return fPrivate->fPVD;
}

// Needs a tree, and the sector count and path table places must already be fixed, because they are
// copied from the private state as they stand.
void CISOBuilder::BuildPrimaryVolumeDescriptor(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    UInt8* pvd = p.fPVD;
    CISORootDir* root = p.fRoot;
    short flags = p.GetFlags();

    unsigned char volumeName[256] = {0};
    if (p.fNaming == kNamingMac) {
        TCFString(root->OwnNode().macName).PString(volumeName, 255);
    } else {
        root->GetISOName(volumeName, flags, 0);
    }
    // The buffer still holds the previous build's name, so it is blanked first, or the tail of a
    // longer name could remain.
    std::memset(pvd + kVolumeIdOffset, ' ', kIdLength);
    SpaceCopy(volumeName, reinterpret_cast<char*>(pvd + kVolumeIdOffset), kIdLength);

    // The session start and the shared Mac sectors count as well as this volume's own. With 1000 +
    // 12000 + 500 the size is 13500, but a minimum of 15000 would raise it to 15000.
    long size = p.fSectorCount + p.fSessionStart + p.fSharedSectors;
    WriteBothEndian32(pvd + kSpaceSizeOffset, UInt32(std::max(size, p.fMinimumVolumeSize)));
    WriteBothEndian32(pvd + kPathTableSizeOffset, UInt32(p.fISOPathTables.size));
    // Each table's location is stored in that table's own byte order only, unlike the sizes above,
    // which are stored in both.
    WriteLE32(pvd + kLTableOffset, UInt32(p.fISOPathTables.lLocation));
    WriteBE32(pvd + kMTableOffset, UInt32(p.fISOPathTables.mLocation));

    ISODirectoryRecord record;
    root->BuildOwnDirectoryRecord(&record, flags);
    std::memcpy(pvd + kRootRecordOffset, record.bytes, kRootRecordLength);
    // The descriptor has room for just 34 bytes of the record, so its length byte is set to match
    // whatever length the built record carried.
    pvd[kRootRecordOffset] = kRootRecordLength;

    // With no last write time the date already in the descriptor stays.
    if (p.fLastWriteTime != 0) PutDate(pvd, kModificationOffset, p.fLastWriteTime);
    PutApplicationUse(pvd, flags, p.fLanguage);
    WriteDescriptor(sectorizer, pvd, 0);
}

// Must follow BuildPrimaryVolumeDescriptor in the same build: the space size, block size and dates
// are taken over from the primary descriptor by the copy and not set again here.
void CISOBuilder::BuildJolietVolumeDescriptor(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    UInt8* svd = p.fJolietDescriptor;
    const UInt8* pvd = p.fPVD;
    std::memcpy(svd, pvd, sizeof p.fJolietDescriptor);
    svd[kTypeOffset] = kSupplementaryType;
    svd[kFlagsOffset] = 0;
    ISOToUCS2Field(reinterpret_cast<const char*>(pvd + kSystemIdOffset),
                   reinterpret_cast<char*>(svd + kSystemIdOffset), kIdLength);

    TCFString volumeName = FixJolietName(TCFString(p.fRoot->OwnNode().macName));
    std::vector<UniChar> units(size_t(volumeName.Length()));
    volumeName.Unicode(long(units.size()), units.data());
    // The 32 bytes hold 16 units, so a longer name is cut and a shorter one padded: a 4-unit name
    // is followed by 12 spaces.
    for (long i = 0; i < kIdLength / 2; ++i)
        WriteBE16(svd + kVolumeIdOffset + 2 * i, size_t(i) < units.size() ? units[size_t(i)] : UInt16(' '));
    // A name cut inside a surrogate pair would end in half a character.
    if (units.size() > size_t(kIdLength / 2) && (units[kIdLength / 2 - 1] & 0xFC00) == 0xD800)
        WriteBE16(svd + kVolumeIdOffset + kIdLength - 2, UInt16(' '));

    std::memcpy(svd + kEscapeOffset, kJolietEscape, 3);
    // The same root directory is described a second time under the Joliet flags, so this record is
    // built afresh instead of keeping the copied one.
    short flags = CISOBuilderPrivate::MakeJolietFlags(p.GetFlags());
    WriteBothEndian32(svd + kPathTableSizeOffset, UInt32(p.fJolietPathTables.size));
    WriteLE32(svd + kLTableOffset, UInt32(p.fJolietPathTables.lLocation));
    WriteBE32(svd + kMTableOffset, UInt32(p.fJolietPathTables.mLocation));
    ISODirectoryRecord record;
    p.fRoot->BuildOwnDirectoryRecord(&record, flags);
    std::memcpy(svd + kRootRecordOffset, record.bytes, kRootRecordLength);
    svd[kRootRecordOffset] = kRootRecordLength;

    for (long offset : {kVolumeSetOffset, kPublisherOffset, kPreparerOffset})
        ISOToUCS2Field(reinterpret_cast<const char*>(pvd + offset), reinterpret_cast<char*>(svd + offset),
                       kLongIdLength);
    // The application identifier is the one long text not converted from the primary descriptor,
    // so an edit to it there does not show here.
    PutUCS2Text(svd, kApplicationOffset, kJolietBanner, kLongIdLength);
    for (long offset : {kCopyrightOffset, kAbstractOffset, kBibliographicOffset}) {
        // Converts into 36 of the 37 bytes, room for 18 two-byte characters, and zeroes the odd
        // byte left over.
        ISOToUCS2Field(reinterpret_cast<const char*>(pvd + offset), reinterpret_cast<char*>(svd + offset),
                       kFileIdLength - 1);
        svd[offset + kFileIdLength - 1] = 0;
    }
    WriteDescriptor(sectorizer, svd, 0);
}

// Closes the descriptor set, so it has to be written after the others. Everything past the type,
// identifier and version stays zero.
void CISOBuilder::BuildVolumeDescriptorSetTerminator(CSectorizer* sectorizer) {
    UInt8 terminator[CISOBuilderPrivate::kDescriptorSize] = {};
    terminator[kTypeOffset] = kTerminatorType;
    std::memcpy(terminator + 1, kStandardId, 5);
    terminator[kVersionOffset] = 1;
    WriteDescriptor(sectorizer, terminator, 1);
}
