// The tree of one title-set information file (VTS_nn_0.IFO and its backup):
// the title-set table, the chapter search pointers, the title's program
// chains, the title set's menu chains, the time maps, and the cell address
// tables and VOBU maps of the menu and title VOBs.
#pragma once

#include "src/video/dvd/VMGI.h"

class VTSI_MAT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return kSectorBytes; }

    std::string identifier = "DVDVIDEO-VTS";
    unsigned long lastSectorOfVTS = 0, lastSectorOfIFO = 0;
    unsigned short version = 0x0010;
    VTS_CAT category;
    unsigned long menuVobStart = 0, titleVobStart = 0, pttSrptStart = 0, pgcitStart = 0, menuPgciUtStart = 0,
                  tmaptStart = 0, menuCAdtStart = 0, menuVobuAdmapStart = 0, titleCAdtStart = 0,
                  titleVobuAdmapStart = 0;
    V_ATR menuVideo;
    unsigned short menuAudioStreams = 0;
    AST_ATR menuAudio;
    unsigned short menuSubpictureStreams = 0;
    SPST_ATR menuSubpicture;
    V_ATR titleVideo;
    unsigned short titleAudioStreams = 0;
    AST_ATR titleAudio[8];
    unsigned short titleSubpictureStreams = 0;
    SPST_ATR titleSubpictures[32];
    MU_AST_ATR multichannel[8];
};

// The chapters of each title: (program chain, program) pairs.
class PTT_SRPT : public DVDUnit {
public:
    struct PTT {
        unsigned short pgc;
        unsigned char program;
    };
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override;
    std::vector<std::vector<PTT>> titles;
};

struct TMAP_ENT {
    unsigned char discontinuity = 0;
    unsigned long sector = 0;
};

struct VTS_TMAP {
    unsigned char timeUnit = 0;
    std::vector<TMAP_ENT> entries;
    unsigned long Length() const { return 4 + 4 * entries.size(); }
};

class VTS_TMAPT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override;
    std::vector<VTS_TMAP> maps;
};

class PGCIT : public PGCList {
public:
    using PGCList::PGCList;
};

class VTSI : public DVDUnit {
public:
    VTSI(DVDUnit* parent, unsigned char number);
    void Write(BitIO* io) override;
    unsigned long GetLength() override;
    unsigned char GetNumber() const { return fNumber; }

    VTSI_MAT mat;
    PTT_SRPT chapters;
    PGCIT chains;
    PGCI_UT menus;
    VTS_TMAPT timeMaps;
    C_ADT menuCells;
    VOBU_ADMAP menuVobus;
    C_ADT titleCells;
    VOBU_ADMAP titleVobus;

private:
    unsigned char fNumber;
};
