// The tree of the video manager information file (VIDEO_TS.IFO and its
// backup): the manager table with the first-play chain, the title search
// pointers, the menu program chains, the parental table (always empty here),
// the title-set attributes, the text data, and the menu cell address table
// and VOBU map. Also the cell address table and VOBU map classes that the
// title sets share.
#pragma once

#include "src/video/dvd/PGCI.h"

#include <string>

class VMGI_MAT : public DVDUnit {
public:
    static constexpr unsigned long kFixedLength = 1024;
    explicit VMGI_MAT(DVDUnit* parent) : DVDUnit(parent), firstPlay(this) {}
    void Write(BitIO* io) override;
    unsigned long GetLength() override;

    std::string identifier = "DVDVIDEO-VMG";
    unsigned long lastSectorOfVMG = 0, lastSectorOfIFO = 0;
    unsigned short version = 0x0010;
    VMG_CAT category;
    VLMS_ID volumeSet;
    // Reserved in the format; players reject a manager table that sets it.
    unsigned short value2E = 0;
    unsigned short titleSets = 0;
    std::string providerId = "MELVO INC.";
    unsigned long endAddress = 0, firstPlayAddress = 0;
    unsigned long menuVobStart = 0, ttSrptStart = 0, menuPgciUtStart = 0, ptlMaitStart = 0, vtsAtrtStart = 0,
                  txtdtMgStart = 0, menuCAdtStart = 0, menuVobuAdmapStart = 0;
    V_ATR menuVideo;
    unsigned short menuAudioStreams = 0;
    AST_ATR menuAudio;
    unsigned short menuSubpictureStreams = 0;
    SPST_ATR menuSubpicture;
    PGCI firstPlay;
};

struct TT_SRP {
    unsigned char titleType = 0, angles = 0;
    unsigned short chapters = 0, parentalMask = 0;
    unsigned char titleSet = 0, titleInSet = 0;
    unsigned long titleSetStart = 0;
};

class TT_SRPT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return titles.empty() ? 0 : 8 + 12 * titles.size(); }
    std::vector<TT_SRP> titles;
};

struct VTS_ATR {
    VTS_CAT category;
    unsigned char attributes[768] = {};
    static constexpr unsigned long kLength = 776;
};

class VTS_ATRT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return 8 + (4 + VTS_ATR::kLength) * entries.size(); }
    std::vector<VTS_ATR> entries;
};

// The parental management table; no country is ever added, so it stays absent.
class PTL_MAIT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO*) override {}
    unsigned long GetLength() override { return 0; }
};

// The texts of one language unit: items with search pointers, then the texts,
// each ended by 0x09.
class TXTDT : public DVDUnit {
public:
    static constexpr unsigned long kMostTextBytes = 32000;
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return 4 + 4 * fItems.size() + fText.size(); }
    // Throws -50 when the text area would reach its limit.
    void AddText(const unsigned char* text, unsigned long length, unsigned char code);
    unsigned long GetTextCount() const;
    size_t ItemCount() const { return fItems.size(); }

private:
    struct Item {
        unsigned char code;
        unsigned short offset;
    };
    std::vector<Item> fItems;
    std::vector<unsigned char> fText;
};

class TXTDT_LU : public DVDUnit {
public:
    explicit TXTDT_LU(DVDUnit* parent) : DVDUnit(parent), texts(this) {}
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return 204 + texts.GetLength(); }
    // Opens the next item group (the volume first, then the titles); -50
    // past 100 groups.
    void AddTitle();
    int GetTitleCount() const;
    TXTDT texts;

private:
    unsigned short fItemPointers[100] = {};
};

struct TXTDT_LU_SRP {
    unsigned short languageCode = 0;
    unsigned char characterSet = 0;
    unsigned long offset = 0;
};

class TXTDT_MG : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override;
    void AddLU(const TXTDT_LU_SRP& pointer, TXTDT_LU* unit);
    std::string identifier = "TXTDT_MG-VMG";

private:
    std::vector<TXTDT_LU_SRP> fPointers;
    std::vector<std::unique_ptr<TXTDT_LU>> fUnits;
};

struct CPI {
    unsigned short vobId = 0;
    unsigned char cellId = 0;
    unsigned long firstSector = 0, lastSector = 0;
};

class C_ADT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return cells.empty() ? 0 : 8 + 12 * cells.size(); }
    unsigned short vobCount = 0;
    std::vector<CPI> cells;
};

class VOBU_ADMAP : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return sectors.empty() ? 0 : 4 + 4 * sectors.size(); }
    std::vector<unsigned long> sectors;
};

class VMGI : public DVDUnit {
public:
    explicit VMGI(DVDUnit* parent);
    void Write(BitIO* io) override;
    unsigned long GetLength() override;

    VMGI_MAT mat;
    TT_SRPT titles;
    PGCI_UT menus;
    PTL_MAIT parental;
    VTS_ATRT titleSetAttributes;
    TXTDT_MG textData;
    C_ADT menuCells;
    VOBU_ADMAP menuVobus;
};
