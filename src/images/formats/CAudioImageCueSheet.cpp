/*
 * Builds a cue sheet from the regions, markers and track records of an audio image and writes it
 * next to the image. The constructor composes the whole text at once, one track per region;
 * WriteBeside later only stores it. An image without regions leaves the text empty, which
 * WriteBeside takes as nothing to do.
 */
#include "src/images/formats/CAudioImageCueSheet.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/images/formats/CImageFileResources.h"
#include "src/images/formats/CSd2MarkersArray.h"
#include "src/images/formats/CSd2RegionDataArray.h"
#include "src/images/formats/ImageFileResources.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr long kFramesPerBlock = 588;
constexpr long kBlocksPerSecond = 75;
constexpr long kMaxIndex = 99;
constexpr size_t kISRCLength = 12;
constexpr size_t kCatalogLength = 13;

std::string Time(long frames) {
    // Whole blocks only; a remainder below 588 frames is dropped. For example, 2690100 frames are
    // 4575 blocks, printed as 01:01:00.
    const long blocks = frames / kFramesPerBlock;
    char text[64];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", blocks / (60 * kBlocksPerSecond),
                  blocks / kBlocksPerSecond % 60, blocks % kBlocksPerSecond);
    return text;
}

std::string Index(long number, long frames) {
    char text[64];
    std::snprintf(text, sizeof text, "    INDEX %02ld ", number);
    return text + Time(frames) + "\n";
}

// The first byte is the length, the characters follow it.
std::string Pascal(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

std::string Utf8(const TCFString& text) {
    char buffer[1024];
    std::string name = text.UTF8(sizeof buffer - 1, buffer);
    // The name is put between double quotes in the FILE line, so a quote inside it would end it
    // early.
    for (char& c : name)
        if (c == '"') c = '\'';
    return name;
}

std::string MarkerName(const SDII_MarkerInfo& marker) {
    std::string name = Pascal(marker.name);
    // Lower case lets the marker comparisons ignore how a name was capitalised.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The index number an "index N" marker names, or 0.
long IndexNumber(const SDII_MarkerInfo& marker) {
    const std::string name = MarkerName(marker);
    if (name.rfind("index ", 0) != 0) return 0;
    long number = std::strtol(name.c_str() + 6, nullptr, 10);
    // "index 7" gives 7, while "index 1" and "index 100" give 0; index 1 is the track start and
    // Compose handles it separately.
    return number >= 2 && number <= kMaxIndex ? number : 0;
}

std::string Flags(const ImageTrackInfo& info) {
    std::string flags;
    // DCP means that digital copying is permitted, hence the negated test.
    if (!info.copyProhibited) flags += " DCP";
    if (info.preEmphasis) flags += " PRE";
    return flags.empty() ? std::string() : "    FLAGS" + flags + "\n";
}

} // namespace

CAudioImageCueSheet::CAudioImageCueSheet(const TFSSpec& image) : fImage(image) { Compose(); }

TFSSpec CAudioImageCueSheet::CueSpecFor(const TFSSpec& image) {
    TFSSpec cue = image;
    cue.SetName(image.GetName().RemoveSuffix() + TCFString(".cue"));
    return cue;
}

// Track starts and pauses as the image's regions lay them out: the gap
// before a region is its pause, and a region that begins with its pause
// marks the track's start inside it.
void CAudioImageCueSheet::Compose() {
    CSd2RegionDataArray regions(fImage);
    const long count = regions.GetNumItems();
    if (count < 1) return;
    // The loop below takes the end of the preceding region as the start of a pause, which needs
    // the regions in disc order.
    SortRegions(regions);
    CSd2MarkersArray markers(fImage, 0, 0x7FFFFFFF, true, true);
    CImageFileResources records(fImage, short(count));

    std::string text;
    const std::string catalog = Pascal(records.GetUPC());
    // A catalogue number of any other length is left out, as is an ISRC that does not have 12
    // characters.
    if (catalog.size() == kCatalogLength) text += "CATALOG " + catalog + "\n";
    text += "FILE \"" + Utf8(fImage.GetName()) + "\" MOTOROLA\n";
    long previousEnd = 0;
    for (long i = 1; i <= count; ++i) {
        SDII_RegionRec region;
        regions.GetArrayItem(&region, i);
        char header[64];
        std::snprintf(header, sizeof header, "  TRACK %02ld AUDIO\n", i);
        text += header;
        const ImageTrackInfo info = records.GetTrackInfo(i);
        text += Flags(info);
        const std::string isrc = Pascal(info.isrc);
        if (isrc.size() == kISRCLength) text += "    ISRC " + isrc + "\n";

        long start = region.start;
        std::map<long, long> indexes;
        for (long m = 1; m <= markers.GetNumItems(); ++m) {
            SDII_MarkerInfo marker;
            markers.GetArrayItem(&marker, m);
            // Markers on a region's edges are skipped, so a start found here lies strictly inside
            // and leaves room for a pause.
            if (marker.position <= region.start || marker.position >= region.end) continue;
            // If several markers name the start, the last one in the array wins; the same goes for
            // repeated index numbers.
            if (MarkerName(marker) == "track start" || MarkerName(marker) == "index 1")
                start = marker.position;
            else if (long number = IndexNumber(marker))
                indexes[number] = marker.position;
        }
        // With the previous region ending at 588000, a region from 676200 without a start marker
        // gets INDEX 00 at 588000 and INDEX 01 at 676200. A marker at 700000 would instead put
        // INDEX 00 at 676200. Regions that touch get no INDEX 00.
        const long pause = start > region.start ? region.start : previousEnd;
        if (start > pause) text += Index(0, pause);
        text += Index(1, start);
        // The map yields the numbers in ascending order; positions at or before the start are left
        // out, because they would precede INDEX 01.
        for (const auto& [number, position] : indexes)
            if (position > start) text += Index(number, position);
        previousEnd = region.end;
    }
    fText = text;
}

void CAudioImageCueSheet::WriteBeside() {
    if (fText.empty()) return;
    const TFSSpec spec = CueSpecFor(fImage);
    CBigFile file(spec, false);
    // An older sheet is removed first, so the new file is created from nothing.
    if (spec.Exists()) file.ThrowOut();
    // Plain text for other tools: no Finder type, so nothing beside it.
    file.CreateNew(0, 0);
    file.Open(fsRdWrPerm);
    file.Write(fText.data(), long(fText.size()), 0);
    file.SetLength(Int64(fText.size()));
    file.Close();
}
