// Fills the video manager's tree from the menu's and the titles' information:
// the manager table with the first-play chain, one title search pointer per
// title, the menu chain with one start-title chain per title, the title-set
// attributes, the text data, and the menu's cell table and VOBU map.
#pragma once

#include "src/video/dvd/CDVDTitleInfo.h"

#include <vector>

class VMGI;
class C_ADT;
class VOBU_ADMAP;
struct V_ATR;

class CXVMGI {
public:
    enum { kBlankMenu = 0, kSubHiliteMenu = 1, kMainHiliteMenu = 2 };
    static constexpr unsigned short kLanguage = 0x656E;

    CXVMGI(VMGI& vmgi, const CDVDTitleInfo& menu, int titles, const std::vector<CDVDTitleInfo>& infos,
           int menuStyle);

    // Shared with the title sets.
    static void MakeVideoAttributes(const CDVDTitleInfo& info, V_ATR& attributes);
    static void MakeCellTables(const CDVDTitleInfo& info, C_ADT& cells, VOBU_ADMAP& vobus);

private:
    void CreateData();
    void CreateVMGI_MAT();
    void CreateTT_SRPT();
    void CreateVMGM_PGCI_UT();
    void CreateVTS_ATRT();
    void CreateTXTDT_MG();

    VMGI& fVMGI;
    const CDVDTitleInfo& fMenu;
    int fTitles;
    const std::vector<CDVDTitleInfo>& fInfos;
    int fMenuStyle;
};
