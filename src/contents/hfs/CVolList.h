// The list of mounted volumes in the volume dialog: each volume with its
// size and, when it cannot be copied or rebuilt, why.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "src/framework/tables/CArrayPane.h"

class CVolList : public CArrayPane {
public:
    // Reason bits, in the order their messages are chosen.
    enum : UInt32 {
        kSystemVolume = 0x1,
        kApplicationVolume = 0x2,
        kRemote = 0x4,
        kShared = 0x8,
        kFSID4242 = 0x10,
        kFSIDISO = 0x20,
        kFSIDAudio = 0x40,
        kMFS = 0x80,
        kOtherFSID = 0x100,
        kFSID55DF = 0x200,
        kFSID6375 = 0x400,
        kTooLarge = 0x800,
    };
    static constexpr short kStatusStrings = 207, kUsableStatusItem = 13;
    static constexpr short kRefusals = 208;
    static constexpr short kRowHeight = 20;
    static constexpr long kRecordSize = 16;

    struct Row {
        short vRefNum;
        SInt64 size;
        UInt32 reasons;
    };

    CVolList() = default;
    ~CVolList() override = default;

    void IVolList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short left, short top,
                  SizingOption hSizing, SizingOption vSizing);
    void Draw(Rect* area) override;
    void DrawCell(Point cell, Rect* cellRect) override;

    // The selected row's volume when it is usable, else 0; with report, the
    // user is told why not.
    virtual short GetSelectedVolume(unsigned char report);
    virtual short CheckVolume(long row, unsigned char report);
    virtual short GetSelectedHFSVolume();
    virtual void UpdateList();
    virtual void SetInitialSelection(short vRefNum);

    void SetOptimize(bool optimize) { fOptimize = optimize; }
    bool GetOptimize() const { return fOptimize; }
    Row GetRow(long row) const;
    long GetNumRows() const;

    // An HFS Plus volume with more than 2,147,483,647 bytes in use or more
    // than 65,520 files.
    static bool TooLargeForHFS(short vRefNum);
    static bool TooLargeForHFS(UInt16 signature, UInt64 usedBytes, UInt32 files);
    // The reasons the volume cannot be used; while optimising, the system's
    // and the program's volumes may, and volumes too large for HFS may not.
    static UInt32 GetReasons(short vRefNum, bool optimize);
    // The item of string list 208 that tells the first reason; 0 for none.
    static short RefusalItem(UInt32 reasons);
    // Whether the volume holds the system or the running program.
    static bool IsSystemVolume(short vRefNum);
    static bool IsApplicationVolume(short vRefNum);
    // The size a row shows: the size of the volume's drive, the volume's own
    // for a Mac volume or a volume on no known drive.
    static SInt64 VolumeSize(short vRefNum, const HParamBlockRec& pb);

private:
    bool fOptimize = false;
};

struct OpaqueIconRef;

// The icon of the volume's root folder (its custom icon, else the disk's);
// the caller releases it. Null when the volume is gone.
OpaqueIconRef* GetVolumeIcon(short vRefNum);
