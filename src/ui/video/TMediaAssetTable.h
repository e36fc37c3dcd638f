// The table of a video disc's assets in the video window: one cell per asset
// with its preview, title and details; the descriptions are edited in place;
// rows are reordered by dragging them; dropped files, folders, DVD-Video and
// Video CD disc structures and project bundles become assets. Camcorder
// assets get a cell class of their own (CreateNewCellForData).
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/ui/video/CThumbnailSlider.h"
#include "src/hiview/inline/CInlineEditClient.h"
#include "src/hiview/tables/TTableView.h"

#include <vector>

class KavorMediaAsset;
class KavorMediaAssetList;
class TMediaAssetCell;

class TMediaAssetTable : public TTableView, public CInlineEditClient {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.TMediaAssetTable";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'TMAt';
    // Where the cells' descriptions come from.
    static constexpr const char* kCellNib = "KavorMain";
    static constexpr const char* kVideoCell = "VideoCell";
    static constexpr const char* kCamcorderCell = "CamcorderCell";
    // Position -1: before the first selected row, else at the end.
    static constexpr long kAtSelection = -1;
    // Texts: the empty table's hint; the notes of a full table.
    static constexpr short kEmptyStrings = 233, kEmptyVideoItem = 4, kEmptySlideshowItem = 6;
    static constexpr short kMessages = 8140, kTableFullItem = 13, kSlideshowFullItem = 14, kNotMediaItem = 2,
                           kMissingMemberItem = 8;

    explicit TMediaAssetTable(HIViewRef view);

    void InitializeSelf(TCarbonEvent& event) override;
    CHIView CreateNewCellForData(STableIndex row) override;
    OSStatus HandleClick(TCarbonEvent& event) override;
    void DrawEmptyTable(RgnHandle region, CGContextRef context, const HIRect& rect) override;
    bool GetEraseBackground() override;
    OSStatus ProcessCommand(const HICommand& command) override;
    // A slide-show table takes only files that are pictures (and its own
    // rows); the answer is kept for the drag's whole way over the table.
    bool DragIsAcceptable(DragRef drag) override;
    bool DragLeave(DragRef drag) override;
    OSStatus DragReceive(DragRef drag) override;

    long CommitInlineEditData(TCFString& text, const SInlineRefCon* refCon, bool interactive) override;
    bool AllowInlineEdit(const SInlineRefCon* refCon) override;

    void SetIsSlideshowTable(bool slideshow);
    bool IsSlideshowTable() const { return fSlideshowTable; }
    // The list behind the storage; null without one.
    KavorMediaAssetList* GetAssetList() const;

    // Adds the files as assets at the position (1-based; kAtSelection), at
    // most maximum assets in the list in all; pictures of the video table
    // become one slide show. volumeName, when given, receives the name of a
    // dropped volume. Answers how many assets were added. A file that is no
    // media is named to the user and ends the adding; what was added stays.
    long DoAddTFSSpecList(std::vector<TFSSpec>& files, long position, long maximum, TCFString* volumeName);

    // The steps before the adding.
    static void CollapseVOBSegments(std::vector<TFSSpec>& files, bool sort);
    static void ExpandVideoFolders(std::vector<TFSSpec>& files, TCFString* volumeName);
    static void ExpandIDVDProjects(std::vector<TFSSpec>& files);

    // The slider over a movie's or slide show's picture that chooses its
    // preview frame or key slide; one cell at a time carries it.
    void BuildThumbnailSlider(TMediaAssetCell* cell);
    void DestroyThumbnailSlider();
    bool HasThumbnailSlider(TMediaAssetCell* cell) const { return cell && cell == fSliderCell; }
    bool IsThumbnailSliderHit(const CGPoint& windowPoint) const { return fSlider.GetPartHit(windowPoint) != 0; }

private:
    // The click was on a picture or its slider and is dealt with there.
    bool TakeSliderClick(TCarbonEvent& event, OSStatus& answer);

    long ClampPosition(long position);
    // Null for a file that has no place in this table.
    KavorMediaAsset* MakeAsset(const TFSSpec& file);
    void InsertAt(KavorMediaAsset* asset, long position);

    bool SlideshowDragIsAcceptable(DragRef drag);

    bool fSlideshowTable = false;
    CThumbnailSlider fSlider;
    TMediaAssetCell* fSliderCell = nullptr;
    DragRef fLastDrag = nullptr;
    bool fLastDragAnswer = false;
    // The last click was a single click on a row already selected.
    bool fEditingAllowed = false;
};
