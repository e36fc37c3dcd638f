/*
 * Opens disc image files and works out how their sectors are stored. OpenDiscImage picks the file
 * class, opens the file and passes it to DetectDiscImageType, which calls FindFileSystem for one
 * storage form after another until a volume turns up; SelectDiscImage puts a file chooser in front
 * of that. When detection fails or is not wanted, the format dialog completes the description,
 * unless the file is an audio image. The description carries the results between these steps, and
 * its detectAutomatically must be set before OpenDiscImage is called.
 */
#include "src/disc/images/UDiscImage.h"

#include "files/Files.h"
#include "base/MacErrors.h"
#include "src/contents/image/CImageFileFormatDLOG.h"
#include "src/disc/UDisc.h"
#include "src/disc/images/CDiscImageFileFilter.h"
#include "src/disc/images/UFileSystemDetector.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CSegmentedFile.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/core/CApplication.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/readers/C2352Mode1Reader.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "src/images/readers/CReader.h"

#include <memory>

namespace {

struct tAttempt {
    SInt16 sectorSize;
    bool scrambled;
};

// The whole list is tried without a pregap first and then with one, which makes eight attempts at
// most. The order decides when more than one form would fit.
constexpr tAttempt kAttempts[] = {{2048, false}, {2056, false}, {2352, false}, {2352, true}};

// The length of the data rather than of the file: the unpacked size of a compressed image, and
// 2048 bytes for each 2352-byte sector of a Mode 1 image, so that 2352000 bytes count as 2048000.
UInt64 LogicalLength(CBigFile* file) {
    unsigned long long uncompressed = 0;
    if (CCompressedImageReader::IsCompressedImage(file, &uncompressed)) return uncompressed;
    const UInt64 length = UInt64(file->GetLength().Value());
    if (C2352Mode1Reader::Is2352Mode1Image(file, nullptr)) return length / 2352 * 2048;
    return length;
}

// The first size that divides the length wins. 301056 bytes are both 147 sectors of 2048 and 128
// of 2352, and the guess is 2048; it is also the answer for an empty file and for a length that
// fits none.
SInt16 GuessSectorSize(UInt64 length) {
    for (SInt16 size : {2048, 2056, 2352})
        if (length % UInt64(size) == 0) return size;
    return 2048;
}

} // namespace

bool UDiscImage::DetectDiscImageType(CBigFile* file, tDiscImageDescription& description) {
    description.fileType = OSType(file->GetFileType());
    description.imageKind = tDiscImageDescription::kGenericImage;
    description.pregap = 0;
    description.trailingSectors = 0;
    description.length = LogicalLength(file);
    // Keeps the low 31 bits, so from 2 GB on it differs from length: 0x80000000 becomes 0.
    description.length31 = UInt32(description.length & 0x7FFFFFFF);
    description.scrambled = false;
    description.isoFound = description.hfsFound = description.udfFound = false;
    description.hfsPlusFound = description.ufsFound = description.msdosFound = false;
    description.sectorSize = GuessSectorSize(description.length);

    char buffer[kBufferSize];
    for (SInt32 pregap : {SInt32(0), SInt32(kPregap)}) {
        for (const tAttempt& attempt : kAttempts) {
            // Each attempt changes a copy, so whatever a failed one wrote is dropped and the next
            // starts from the same first description.
            tDiscImageDescription work = description;
            work.pregap = pregap;
            work.sectorSize = attempt.sectorSize;
            work.scrambled = attempt.scrambled;
            if (FindFileSystem(file, work, buffer)) {
                description = work;
                return true;
            }
        }
    }
    return false;
}

bool UDiscImage::DetectDiscImageType(const TFSSpec& spec, tDiscImageDescription& description) {
    std::unique_ptr<CBigFile> file;
    if (CCompressedFile::IsValidCompressedFile(spec, nullptr, nullptr))
        file = std::make_unique<CCompressedFile>(spec, 0, nullptr);
    else
        file = std::make_unique<CBigFile>(spec, true);
    file->Open(fsRdPerm);
    const bool found = DetectDiscImageType(file.get(), description);
    file->Close();
    return found;
}

bool UDiscImage::FindFileSystem(CBigFile* file, tDiscImageDescription& description, char* buffer) {
    const UInt64 length = description.length;
    const UInt64 sectorSize = UInt64(description.sectorSize);
    // Images with 2048-byte sectors may end on any 512-byte boundary; the other forms must consist
    // of whole sectors.
    if (length % (sectorSize == 2048 ? 512 : sectorSize) != 0) return false;
    // Signed, because an image shorter than the pregap gives a negative count. With a pregap of
    // 150 an image needs at least 169 sectors.
    if (SInt64(length / sectorSize) - description.pregap < kMinimumSectors) return false;

    std::unique_ptr<CReader> reader(CReader::CreateFileReader(file, description.sectorSize));
    reader->SetIsScrambled(description.scrambled);
    // Blocks are 2048 bytes whatever the stored sector size, so the detectors can use the same
    // block numbers for every form.
    reader->SetBlocksize(2048);
    reader->SetPregap(description.pregap);
    description.isoVolumeName[0] = 0;
    description.macVolumeName[0] = 0;

    // All detectors run even after a hit, because one disc can hold several file systems and
    // IsHybridDescription needs their flags together. The four that take partitionStart reset it
    // to 0 first, so it is copied into the description only after a hit; when several hit, the
    // last one's start remains.
    long partitionStart = 0;
    TCFString ignoredName;
    // FindISOVolume changes the kind just for the special discs it recognises; otherwise the kind
    // the description came with is stored back.
    unsigned long kind = description.imageKind;
    CReader* r = reader.get();
    description.hfsFound = UFileSystemDetector::FindHFSVolume(r, buffer, description.macVolumeName, partitionStart, 0);
    if (description.hfsFound) description.partitionStart = SInt32(partitionStart);
    description.hfsPlusFound = UFileSystemDetector::FindHFSPlusVolume(r, buffer, ignoredName, partitionStart, 0);
    if (description.hfsPlusFound) description.partitionStart = SInt32(partitionStart);
    description.ufsFound = UFileSystemDetector::FindUFSVolume(r, buffer, description.macVolumeName, partitionStart, 0);
    if (description.ufsFound) description.partitionStart = SInt32(partitionStart);
    description.msdosFound =
        UFileSystemDetector::FindMSDOSVolume(r, buffer, description.macVolumeName, partitionStart, 0);
    if (description.msdosFound) description.partitionStart = SInt32(partitionStart);
    description.isoFound = UFileSystemDetector::FindISOVolume(r, buffer, description.isoVolumeName, kind, 0);
    description.imageKind = OSType(kind);
    description.udfFound = UFileSystemDetector::FindUDFVolume(r, buffer, ignoredName);
    return description.hfsFound || description.hfsPlusFound || description.ufsFound || description.msdosFound ||
           description.isoFound || description.udfFound;
}

CBigFile* UDiscImage::SelectDiscImage(tDiscImageDescription& description, unsigned char plainChooser) {
    CDiscImageFileFilter filter;
    TFSSpec chosen;
    bool chose = false;
    const TCFString title(kPromptID, -1);
    // The plain chooser has no check box, so detectAutomatically keeps the value the caller gave
    // it.
    if (plainChooser) {
        chose = UNavigation::AskChooseAnyFile(chosen, nullptr, 0, &title, &filter, nullptr, false);
    } else {
        bool detect = true;
        chose = UNavigation::SingleCheckAskChooseAnyFile(chosen, detect, TCFString(kCheckBoxList, kCheckBoxIndex),
                                                         nullptr, &title, &filter, 0);
        description.detectAutomatically = detect;
    }
    if (!chose) LException::Throw(1);
    return OpenDiscImage(chosen, description);
}

CBigFile* UDiscImage::OpenDiscImage(const TFSSpec& spec, tDiscImageDescription& description) {
    // The smart pointer owns the file until release, so a failure in detection, the alert or the
    // dialog destroys it.
    std::unique_ptr<CBigFile> file;
    // The segmented case is told by the name alone and goes before the check for a compressed
    // file.
    if (CSegmentedFile::IsSegmentedFileName(spec.GetName()))
        file = std::make_unique<CSegmentedFile>(spec);
    else if (CCompressedFile::IsValidCompressedFile(spec, nullptr, nullptr))
        file = std::make_unique<CCompressedFile>(spec, 0, nullptr);
    else
        file = std::make_unique<CBigFile>(spec, true);
    file->Open(fsRdPerm);
    // Detection runs even when the user switched it off: the dialog then starts from the form that
    // was found instead of an empty description.
    const bool found = DetectDiscImageType(file.get(), description);
    if (found && description.detectAutomatically) return file.release();
    // An audio image holds no volume: its caller opens it as an audio disc.
    if (UDisc::IsAudioDiscImage(spec, nullptr)) {
        description.imageKind = tDiscImageDescription::kAudioImage;
        return file.release();
    }
    // The alert is for a detection that was wanted and failed. A user who switched it off goes
    // straight to the dialog.
    if (description.detectAutomatically) {
        UMessenger::ParamText(spec.GetName(), TCFString(), TCFString(), TCFString());
        if (UMessenger::PresentAlert(kNotRecognizedAlert, 2) != 1) LException::Throw(1);
    }
    DoImageFileDLOG(file.get(), description);
    return file.release();
}

void UDiscImage::DoImageFileDLOG(CBigFile* file, tDiscImageDescription& description) {
    auto dialog = std::make_unique<CImageFileFormatDLOG>();
    dialog->IImageFileFormatDLOG(gApplication);
    if (!dialog->DoImageFileFormatDLOG(file->GetName(), description)) LException::Throw(1);
}

// A FAT or UDF volume beside ISO 9660 does not count as a hybrid.
bool UDiscImage::IsHybridDescription(const tDiscImageDescription& description) {
    return description.isoFound && (description.hfsFound || description.hfsPlusFound || description.ufsFound);
}
