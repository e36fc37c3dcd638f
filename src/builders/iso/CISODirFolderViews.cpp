// Finder windows for the folders of a disc: a folder whose saved window no
// longer describes its contents (items made by program, or taken from other
// folders or volumes) gets a fresh one, as icons on a grid for a few items or
// as a list for many, each level's window a little below and right of its
// parent's.
#include "src/builders/iso/CISODir.h"

#include "base/Endian.h"
#include "files/Files.h"
#include "src/foundation/text/TCFString.h"

namespace {

// Folder information (Finder info of a folder, stored form).
constexpr int kFrRect = 0, kFrFlags = 8, kFrView = 14;
// Extended folder information.
constexpr int kFrScroll = 0, kFrOpenChain = 4, kFrComment = 10, kFrPutAway = 12;
// File or folder location in its window.
constexpr int kLocation = 10;

constexpr UInt16 kIconView = 256;
constexpr UInt16 kListView = 512;
constexpr UInt16 kKeepViewBit = 0x0040;
constexpr UInt16 kSubfolderViewBit = 0x0010;
constexpr long kIconViewLimit = 10;

// Window placement, vertical before horizontal.
constexpr SInt16 cLevel1FolderRect[4] = {46, 8, 258, 420};
constexpr SInt16 cLevelOffset[2] = {18, 3};
constexpr SInt16 cTopLeftIconPos[2] = {8, 30};
constexpr SInt16 cIconOffset[2] = {69, 160};
constexpr SInt16 cScrollPosition[2] = {-4, -21};

bool IsVisible(const tISONode& node) { return !(GetISONodeFinderFlags(node) & kISOFinderInvisible); }

void Put16(UInt8* field, SInt16 value) { WriteBE16(field, UInt16(value)); }

} // namespace

void CISODir::FixFolderViews(unsigned char force) {
    long visible = 0;
    for (long i = 1; i <= fCount; ++i) {
        const tISONode& node = *Entry(i);
        if (!IsVisible(node)) continue;
        ++visible;
        bool foreign = !(node.flagsC & kISONodeFileReference) || node.fileRef.vRefNum != fSourceVolume ||
                       node.fileRef.parID != fSourceDirID;
        if (foreign) force = 1;
    }

    tISONode* own = GetNodePtr(0);
    if (!own) return;
    WriteBE32(own->extFinderInfo + kFrOpenChain, 0);
    WriteBE16(own->extFinderInfo + kFrComment, 0);
    WriteBE32(own->extFinderInfo + kFrPutAway, fParent ? fParent->fCatalogID : 0);
    UInt16 flags = UInt16(GetISONodeFinderFlags(*own) | kHasBeenInited);
    if (FindMacName(TCFString("Icon\r")) != 0) flags |= kHasCustomIcon;
    SetISONodeFinderFlags(*own, flags);
    if (!force) return;

    UInt16 view = ReadBE16(own->finderInfo + kFrView);
    if (visible < kIconViewLimit && view < kListView) {
        view = kIconView;
        long n = 0;
        for (long i = 1; i <= fCount; ++i) {
            tISONode& node = *Entry(i);
            if (!IsVisible(node)) continue;
            Put16(node.finderInfo + kLocation, SInt16(cTopLeftIconPos[0] + (n / 3) * cIconOffset[0]));
            Put16(node.finderInfo + kLocation + 2, SInt16(cTopLeftIconPos[1] + (n % 3) * cIconOffset[1]));
            SetISONodeFinderFlags(node, UInt16(GetISONodeFinderFlags(node) | kHasBeenInited));
            ++n;
        }
    } else if (view < kListView) {
        view = UInt16(kListView | (view & kKeepViewBit));
        for (long i = 1; i <= fCount; ++i) {
            tISONode& node = *Entry(i);
            if (!node.subdirectory) continue;
            UInt16 subView = ReadBE16(node.finderInfo + kFrView);
            WriteBE16(node.finderInfo + kFrView, UInt16(subView & ~kSubfolderViewBit));
        }
    }
    WriteBE16(own->finderInfo + kFrView, view);
    long m = (GetLevel(0) - 1) % 8;
    for (int corner = 0; corner < 2; ++corner) {
        Put16(own->finderInfo + kFrRect + 4 * corner, SInt16(cLevel1FolderRect[2 * corner] + cLevelOffset[0] * m));
        Put16(own->finderInfo + kFrRect + 4 * corner + 2,
              SInt16(cLevel1FolderRect[2 * corner + 1] + cLevelOffset[1] * m));
    }
    Put16(own->extFinderInfo + kFrScroll, cScrollPosition[0]);
    Put16(own->extFinderInfo + kFrScroll + 2, cScrollPosition[1]);
}

void CISODir::FixFolderViewsAll(unsigned char force) {
    FixFolderViews(force);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->FixFolderViewsAll(force);
}
