/*
 * Turns a chosen format, size and name into a formatted scratch partition behind the partition map
 * area. Format first has Arguments build a list of options, which rejects unknown formats and cuts
 * the name to length, and then takes only the name from it. HFS Plus is written directly by
 * UEmptyHFSPlusVolume, while HFS and FAT go through RunTool to outside programs. Each way reports
 * failure by throwing.
 */
#include "src/images/mounting/USoftPartitionFormat.h"

#include "base/MacErrors.h"
#include "diskarbitration/DAFormatTool.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/builders/hfs/UPartitionMap.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/mounting/UEmptyHFSPlusVolume.h"

#include <cctype>
#include <cstring>

namespace {

// The order is that of the item numbers, counted from 1. FormatOfItem and ItemOfFormat both read
// it, so moving an entry changes what an item means.
constexpr OSType kFormats[] = {USoftPartitionFormat::kHFSPlus, USoftPartitionFormat::kHFS,
                               USoftPartitionFormat::kJournaled, USoftPartitionFormat::kMSDOS,
                               USoftPartitionFormat::kUFS};
// These are compared with the whole image, map area included, and must be exceeded: exactly
// 4194304 bytes adds no "-w".
constexpr UInt64 kWrapperFrom = 4194304, kJournalFrom = 8388608;
constexpr size_t kMaxNameBytes = 255, kMaxHFSName = 27, kMaxFATLabel = 11;

// The buffer has one byte more than the maximum for the terminator, and the result is then cut at
// the first zero byte.
std::string Utf8(const TCFString& text, size_t maximum) {
    std::string out(maximum + 1, '\0');
    text.UTF8(long(maximum), out.data());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A FAT label: printable ASCII in capitals, at most 11 characters.
std::string FATLabel(const std::string& name) {
    // Characters that do not fit are dropped, not replaced, and do not count toward the 11: "My
    // Disk: 2024" becomes "MY DISK 202". Each byte of a non-ASCII character is dropped too, so the
    // result can be empty.
    std::string label;
    for (unsigned char c : name) {
        if (label.size() == kMaxFATLabel) break;
        if (c >= 0x20 && c < 0x7F && !std::strchr("\"*+,./:;<=>?[\\]|", c)) label += char(std::toupper(c));
    }
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return label;
}

void RunTool(const std::vector<std::string>& arguments) {
    std::string output;
    int status = DAFormatTool::Run(arguments, output);
    if (status != 0) LException::Throw(status, TCFString(output.c_str(), kCFStringEncodingUTF8));
}

} // namespace

OSType USoftPartitionFormat::FormatOfItem(short item) {
    return item >= 1 && item <= 5 ? kFormats[item - 1] : 0;
}

short USoftPartitionFormat::ItemOfFormat(OSType format) {
    for (short item = 1; item <= 5; ++item)
        if (kFormats[item - 1] == format) return item;
    return 0;
}

// These are the formats that Format can make. The other two have an item and arguments, but Format
// ends them with paramErr.
bool USoftPartitionFormat::IsOffered(OSType format) {
    return format == kHFSPlus || format == kHFS || format == kMSDOS;
}

std::vector<std::string> USoftPartitionFormat::Arguments(OSType format, UInt64 imageBytes,
                                                         const TCFString& name) {
    std::vector<std::string> arguments;
    switch (format) {
    case kHFSPlus:
        arguments = {"-newfs_hfs"};
        if (imageBytes > kWrapperFrom) arguments.push_back("-w");
        break;
    case kHFS:
        arguments = {"-newfs_hfs", "-h"};
        break;
    case kJournaled:
        arguments = {"-newfs_hfs"};
        if (imageBytes > kJournalFrom) arguments.push_back("-J");
        if (imageBytes > kWrapperFrom) arguments.push_back("-w");
        break;
    case kMSDOS:
        arguments = {"-newfs_msdos"};
        break;
    case kUFS:
        arguments = {"-newfs"};
        break;
    default:
        Fail(paramErr);
    }
    // "-v" and its value come last, and are absent for an empty name; Format relies on this pair
    // to find the name.
    if (!name.IsEmpty()) {
        arguments.push_back("-v");
        arguments.push_back(Utf8(name, kMaxNameBytes));
    }
    return arguments;
}

void USoftPartitionFormat::Format(const TFSSpec& image, OSType format, long sizeMiB, const TCFString& name) {
    const std::string path = image.GetPosixPath();
    if (path.empty() || path[0] != '/' || sizeMiB < 1) Fail(paramErr);
    // Widening before the multiplication keeps sizes of 4096 MiB and more from overflowing where
    // long has 32 bits.
    const UInt64 volumeBytes = UInt64(sizeMiB) * 1048576;
    const std::vector<std::string> contract =
        Arguments(format, volumeBytes + UPartitionMap::kMapAreaSize, name);
    // The name is the value of "-v" in the contract.
    std::string volumeName;
    // The last element is never tested as an option, so a volume that is itself named "-v" is
    // still read correctly.
    for (size_t i = 0; i + 1 < contract.size(); ++i)
        if (contract[i] == "-v") volumeName = contract[i + 1];
    switch (format) {
    case kHFSPlus: {
        CBigFile file(image, false);
        file.Open(fsRdWrPerm);
        try {
            // The volume starts after the map area, which stays untouched. An empty name is
            // replaced because the name is also the root folder's.
            UEmptyHFSPlusVolume::Write(file, UPartitionMap::kMapAreaSize, volumeBytes,
                                       volumeName.empty() ? TCFString("untitled") : name);
        } catch (...) {
            file.Close();
            throw;
        }
        file.Close();
        return;
    }
    case kHFS: {
        std::vector<std::string> arguments = {"hformat"};
        if (!volumeName.empty()) {
            // The stored form is made first and cut afterwards, so the limit of 27 counts bytes as
            // HFS keeps them.
            std::string macName = HFSStoredName(name);
            if (macName.size() > kMaxHFSName) macName.resize(kMaxHFSName);
            arguments.insert(arguments.end(), {"-l", macName});
        }
        arguments.insert(arguments.end(), {"--", path});
        return RunTool(arguments);
    }
    case kMSDOS: {
        std::vector<std::string> arguments = {"mkfs.vfat"};
        const std::string label = FATLabel(volumeName);
        if (!label.empty()) arguments.insert(arguments.end(), {"-n", label});
        // The offset is given in blocks of the map, but the size in units of 1024 bytes: 100 MiB
        // gives 102400. Without an explicit size the tool would work it out from the file.
        arguments.insert(arguments.end(), {"--offset=" + std::to_string(UPartitionMap::kMapAreaBlocks), "--",
                                           path, std::to_string(volumeBytes / 1024)});
        return RunTool(arguments);
    }
    default:
        // Journaled HFS Plus and UFS have no maker on this system.
        Fail(paramErr);
    }
}
