// libFuzzer harness for the resources of audio disc images, read the way a
// sound file's are: from the AppleDouble partner "._name" beside the data
// file. The first input byte picks whether the rest is a resource fork (put
// into a partner here) or a whole partner file, and how many tracks the
// image is said to hold. The track and disc records, the sample format, the
// regions and the markers are all read; each must answer or throw a code,
// never read past what the fork holds. The files go after every run.
#include "files/forks/FSAppleDouble.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/formats/CImageFileResources.h"
#include "src/images/formats/CSd2MarkersArray.h"
#include "src/images/formats/CSd2RegionDataArray.h"
#include "src/images/formats/ImageFileResources.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A new folder for each run: libFuzzer may end the process without running
// exit handlers, so nothing is left for them to remove.
std::string NewFolder() {
    char name[] = "/tmp/kavor-resources-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return name;
}

void WriteFile(const std::string& path, const UInt8* bytes, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    if (size) std::fwrite(bytes, 1, size, out);
    std::fclose(out);
}

template <typename Action> void Try(Action action) {
    try {
        action();
    } catch (const LException&) {
    }
}

void ReadAll(const TFSSpec& image, short tracks) {
    Try([&] { CImageFileResources resources(image, tracks); });
    Try([&] {
        short channels = 0, sampleSize = 0;
        double rate = 0;
        ReadSd2CoreResourcesFSSpec(image, &channels, &sampleSize, &rate);
    });
    Try([&] { CSd2RegionDataArray regions(image); });
    Try([&] {
        long numbered = 0, named = 0;
        CSd2MarkersArray markers;
        AddSd2MarkersToArray(&markers, image, -0x7FFFFFFF, 0x7FFFFFFF, true, true, &numbered, &named, 0, false);
        AddSd2MarkersToArray(nullptr, image, 0, 0x7FFFFFFF, true, false, &numbered, &named, 100, true);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string folder = NewFolder();
    const std::string item = folder + "/image", partner = FSAppleDouble::PartnerPath(item);
    WriteFile(item, nullptr, 0);
    if (data[0] & 1) {
        WriteFile(partner, data + 1, size - 1);
    } else {
        const UInt8 finderInfo[FSAppleDouble::kFinderInfoSize] = {'S', 'd', '2', 'f', 'Z', 'A', 'v', '3'};
        const std::vector<UInt8> file = FSAppleDouble::Build(finderInfo, std::vector<UInt8>(data + 1, data + size));
        WriteFile(partner, file.data(), file.size());
    }
    ReadAll(TFSSpec(item.c_str()), short(data[0] >> 1));
    unlink(partner.c_str());
    unlink(item.c_str());
    rmdir(folder.c_str());
    return 0;
}
