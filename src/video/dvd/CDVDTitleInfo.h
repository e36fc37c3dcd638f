// What the DVD authoring knows of one program stream that becomes a title
// (or the menu): its video and audio attributes, its cells with their
// sectors and times, the start of every VOBU, the totals and the texts.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

struct DVDAudioStream {
    unsigned char coding = 0;
    unsigned char channelsMinusOne = 0;
};

struct DVDCell {
    unsigned long firstSector = 0, lastSector = 0, lastVobuStart = 0, startTime = 0, duration = 0;
    long stillTime = 0;
    unsigned long number = 0;
};

class CDVDTitleInfo {
public:
    static constexpr int kMostCells = 99;

    CDVDTitleInfo() { Clear(); }
    CDVDTitleInfo(const CDVDTitleInfo& other) { Set(other); }
    CDVDTitleInfo& operator=(const CDVDTitleInfo& other) {
        if (this != &other) Set(other);
        return *this;
    }
    ~CDVDTitleInfo() = default;

    // The defaults; the VOB file stays.
    void Clear();
    void Set(const CDVDTitleInfo& other);

    long width, height;
    long mpegVersion;
    long audioStreamCount;
    DVDAudioStream audioStreams[8];
    long vobuCount;
    long titleIndex;
    unsigned char hasHighlights, separateVOBs, wideScreen;
    double frameRate;
    unsigned long totalTime, totalSectors;
    long nextTitle, reserved1, reserved2, menuTitle;
    TFSSpec vobFile;
    long vobIdCount, cellIdCount, cellCount;
    DVDCell cells[kMostCells];
    std::vector<unsigned long> vobuStartSectors;
    std::vector<unsigned long> vobuStartTimes;
    TCFString name, secondText, thirdText;

    bool IsPAL() const { return frameRate <= 25.0; }
};
