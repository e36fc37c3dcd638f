// libFuzzer harness for the records of existing sessions: the input after
// its first byte is a volume from sector 16 on (descriptors, directory
// records, Joliet names, XA and Apple fields). The first byte picks the
// reading: an import (with or without Joliet, numbered session or not), an
// append into a small tree followed by the removal of the old session, or an
// image rebuilt as a session. Every failure must be a thrown code, never a
// fault, a leak or a loop.
#include "builders/iso/IsoTestSupport.h"
#include "builders/sessions/SessionTestSupport.h"

#include "base/MacMemory.h"
#include "src/builders/sessions/CSessionBuilder.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/foundation/core/LException.h"

#include <cstdint>
#include <string>

namespace {

using sessiontest::MemoryReader;

constexpr size_t kMaxSectors = 64;
// Trees whose files claim more than this are not built: an imported file
// may say it holds gigabytes.
constexpr long kMaxBuiltSectors = 4096;

void BuildIfSmall(CISOBuilder& builder) {
    if (builder.GetApproximateNumSectors(nullptr) < kMaxBuiltSectors) isotest::BuildToMemory(builder);
}

std::string Volume(const uint8_t* data, size_t size) {
    size = std::min(size, kMaxSectors * sessiontest::kSector);
    std::string image(16 * sessiontest::kSector, '\0');
    image.append(reinterpret_cast<const char*>(data), size);
    image.resize((image.size() + sessiontest::kSector - 1) / sessiontest::kSector * sessiontest::kSector, '\0');
    return image;
}

tISOScannerInfo Info(uint8_t mode) {
    tISOScannerInfo info;
    info.sessionNumber = (mode & 0x08) ? 1 : 0;
    info.flags = (mode & 0x10) ? tISOScannerInfo::kEarlierSession : 0;
    if (mode & 0x20) info.flags |= tISOScannerInfo::kMergeOnly;
    return info;
}

void FuzzImport(const std::string& image, uint8_t mode) {
    CISOBuilder builder;
    if (mode & 0x04) builder.SetNaming(CISOBuilder::kNamingJoliet);
    MemoryReader reader(image);
    tISOScannerInfo info = Info(mode);
    try {
        builder.Import(reader, info);
        BuildIfSmall(builder);
        builder.IsCorrectDisc(reader);
    } catch (const LException&) {
    }
}

void FuzzAppend(const std::string& image, uint8_t mode) {
    CISOBuilder builder;
    if (mode & 0x04) builder.SetNaming(CISOBuilder::kNamingJoliet);
    UInt32 root = 0, folder = 0;
    builder.AddDirectory(0, TCFString("NEW"), nullptr, &root);
    builder.AddDirectory(0, TCFString("FOLDER"), nullptr, &folder);
    Handle data = NewHandleClear(5);
    builder.AddMemoryFile(0, TCFString("A.TXT"), data, 1, nullptr);
    MemoryReader reader(image);
    tISOScannerInfo info = Info(mode);
    try {
        builder.AppendTo(reader, info, 0, 1);
        BuildIfSmall(builder);
    } catch (const LException&) {
    }
    builder.RemoveOldSession();
}

void FuzzRebuild(const std::string& image) {
    CSessionBuilder builder;
    try {
        builder.ReadDiscImage(new MemoryReader(image), long(image.size() / sessiontest::kSector));
        builder.SetSessionStart(100);
        isotest::BuildToMemory(builder);
    } catch (const LException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t mode = data[0];
    std::string image = Volume(data + 1, size - 1);
    switch (mode & 0x03) {
    case 0:
    case 1:
        FuzzImport(image, mode);
        break;
    case 2:
        FuzzAppend(image, mode);
        break;
    default:
        FuzzRebuild(image);
        break;
    }
    return 0;
}
