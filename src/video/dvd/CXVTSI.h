// Fills one title set's tree: the title-set table with the title's
// attributes, one chapter per cell, the title's program chain, the menu chain
// that hands control back to the video manager, the time map and the title's
// cell table and VOBU map; then copies the title set's attributes into the
// manager's title-set attribute table.
#pragma once

#include "src/video/dvd/CDVDTitleInfo.h"

#include <vector>

class VMGI;
class VTSI;

class CXVTSI {
public:
    CXVTSI(VTSI& vtsi, VMGI& vmgi, int titles, const std::vector<CDVDTitleInfo>& infos, int vtsNumber);

private:
    void CreateData();
    void CreateVTSI_MAT();
    void CreateVTS_PTT_SRPT();
    void CreateVTS_PGCIT();
    void CreateVTSM_PGCI_UT();
    void CreateVTS_TMAPT();
    void CopyAttributesToManager();

    VTSI& fVTSI;
    VMGI& fVMGI;
    int fTitles;
    const std::vector<CDVDTitleInfo>& fInfos;
    int fNumber;
    const CDVDTitleInfo& fInfo;
};
