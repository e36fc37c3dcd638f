/*
 * Resets and copies a title's description field by field. The default constructor relies on Clear,
 * and copying relies on Set; the plain numbers have no initialisers of their own, so a new field
 * has to be added to both methods.
 */
#include "src/video/dvd/CDVDTitleInfo.h"

void CDVDTitleInfo::Clear() {
    width = 720;
    height = 480;
    mpegVersion = 2;
    audioStreamCount = 0;
    for (DVDAudioStream& s : audioStreams) s = DVDAudioStream{};
    vobuCount = titleIndex = 0;
    hasHighlights = separateVOBs = wideScreen = 0;
    // IsPAL tests for 25 or less, so a cleared title counts as not PAL, in keeping with the 480
    // lines above.
    frameRate = 29.97;
    totalTime = totalSectors = 0;
    nextTitle = reserved1 = reserved2 = menuTitle = 0;
    vobIdCount = cellIdCount = cellCount = 0;
    for (DVDCell& c : cells) c = DVDCell{};
    vobuStartSectors.clear();
    vobuStartTimes.clear();
    name = secondText = thirdText = TCFString();
}

void CDVDTitleInfo::Set(const CDVDTitleInfo& o) {
    width = o.width;
    height = o.height;
    mpegVersion = o.mpegVersion;
    audioStreamCount = o.audioStreamCount;
    for (int i = 0; i < 8; ++i) audioStreams[i] = o.audioStreams[i];
    vobuCount = o.vobuCount;
    titleIndex = o.titleIndex;
    hasHighlights = o.hasHighlights;
    separateVOBs = o.separateVOBs;
    wideScreen = o.wideScreen;
    frameRate = o.frameRate;
    totalTime = o.totalTime;
    totalSectors = o.totalSectors;
    nextTitle = o.nextTitle;
    reserved1 = o.reserved1;
    reserved2 = o.reserved2;
    menuTitle = o.menuTitle;
    vobFile = o.vobFile;
    vobIdCount = o.vobIdCount;
    cellIdCount = o.cellIdCount;
    cellCount = o.cellCount;
    // All 99 cells are copied whatever cellCount says, so entries beyond the count carry over too.
    for (int i = 0; i < kMostCells; ++i) cells[i] = o.cells[i];
    vobuStartSectors = o.vobuStartSectors;
    vobuStartTimes = o.vobuStartTimes;
    name = o.name;
    secondText = o.secondText;
    thirdText = o.thirdText;
}
