// Fills one program chain from a title information: its general information,
// its navigation commands, its program map and its cells. The chains give
// the disc its navigation with the general parameters GPRM0 (the title being
// played), GPRM1 (the chapter a title starts at), GPRM2 (the menu page) and
// GPRM4 (the blank menu's scratch register).
#pragma once

#include "src/video/dvd/CDVDTitleInfo.h"
#include "src/video/dvd/PGCI.h"

class CXPGCI {
public:
    enum { kFirstPlay = 0, kManagerMenu = 1, kTitleSetMenu = 2, kTitle = 3 };
    static const unsigned long gDVDSPPalette[16];

    CXPGCI(PGCI& pgci, const CDVDTitleInfo& info, int domain, int pgcNumber, bool noCells);
    virtual ~CXPGCI() = default;

    void SetGI();
    void CreateFP_PGCI(int start);
    void CreatePGCIBlankMenu(int titles, int);
    void CreatePGCISubHiliteMenu(int titles, int);
    void CreatePGCIMainHiliteMenu(int titles, int);
    void CreatePGCIStartTitle(int title, int chapter);
    void CreatePGCITitle(int titles, int);
    void CreatePGCIStartPGCn(int target);

private:
    int CellCount() const { return fNoCells ? 0 : int(fInfo.cellCount); }
    int ReturnTarget(int titles) const;
    _NV_CMD& Pre();
    _NV_CMD& Post();
    void CreateCellTables();
    void PageLinks();

    PGCI& fPGCI;
    const CDVDTitleInfo& fInfo;
    int fDomain, fNumber;
    bool fNoCells;
};
