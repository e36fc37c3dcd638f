// The editor of a data disc's file tree: an outline list over a
// CISOBuilderManager that is at the same time the drop area of its own rows.
// Each row shows the node's icon and name, the name it takes on the disc when
// that differs, a marker for items of an imported session and for names that
// are no valid Joliet names, and the room the item takes on the disc. Files
// and folders arrive by drop or the Add command, rows move by being dragged
// onto folders, names change in place under the builder's naming rules,
// Copy puts a text listing of the tree and the selected items' file URLs on
// the clipboard, and Paste adds the files the clipboard names.
#pragma once

#include "carbon/scrap/Scrap.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/tables/CArrayPaneCatcher.h"
#include "src/ui/datadisc/CFileListPane.h"
#include "src/ui/datadisc/tISOManagerNode.h"

#include <string>
#include <vector>

class CDropData;
class CISOBuilder;
class CISOBuilderManager;

class CISOBuilderPane : public CFileListPane, public CArrayPaneCatcher {
public:
    // Class icons (small icon suites).
    static constexpr short cArrowIcon = 7005, cOldSessionIcon = 7009, cCheckIcon = 7010, cAttentionIcon = 7011;
    // Texts of the empty list (STR#): a data disc, a mounted volume's name
    // ("^0"), an MP3 disc.
    static constexpr short kEmptyListStrings = 233;
    static constexpr short kEmptyListItem = 1, kMountedVolumeItem = 2, kEmptyMP3Item = 5;
    // STR# 8101: the alias check box of the Add dialog; one repeated name
    // ("^1") and several in one drop.
    static constexpr short kMessageStrings = 8101;
    static constexpr short kAliasOptionItem = 5, kOneDuplicateItem = 15, kDuplicatesItem = 16;
    // Alerts asking whether dropped items replace one ("^0") or several
    // items of the same names.
    static constexpr short kReplaceOneAlert = 620, kReplaceSeveralAlert = 621;
    // The wait dialog of a large drop while the program is in the
    // background, and the dialog asking which listing Copy puts out.
    static constexpr short kWaitDialog = 1048, kCopyListingDialog = 7015;
    // Items of the listing dialog: the radio group and its two choices, the
    // text that replaces the second choice's under Joliet naming, OK.
    static constexpr short kListingGroupItem = 4, kFullListingItem = 5, kChangedNamesItem = 6;
    static constexpr short kJolietChangedNamesItem = 7, kListingOKItem = 100;
    // A drop of more items than this is waited for as if it held folders.
    static constexpr long kManyDroppedItems = 50;
    // Pixels from the cell's right edge to the end of the size.
    static constexpr short kSizeRightMargin = 10;
    static constexpr long kClearCommand = 21, kCopyCommand = 19, kPasteCommand = 20;
    // The clipboard's file URLs, one a line: what file managers copy and
    // paste beside the names.
    static constexpr ResType kFileURLsType = kScrapFlavorTypeFileURLs;

    CISOBuilderPane();
    ~CISOBuilderPane() override;

    // No descent pop-up is ever given.
    // Placement in the framework's order (size, then place).
    virtual void IISOBuilderPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                 short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing,
                                 DescentPopup* popup, CISOBuilder* builder);

    CISOBuilderManager* GetISOManager() const;
    CISOBuilder* GetBuilder() const;

    // --- Own operations
    virtual void DrawEmptyTable();
    virtual void RefreshSizeColumn();
    // Cancels an edit, then moves rows, hands audio CDs to the supervisor
    // ('DROP') or adds the files, with a wait dialog for a large drop made
    // while the program is in the background.
    void DropData(CDropData* drop) override;
    // Adds files into the folder shown at row (-1: a new volume); on any
    // failure the rows are rebuilt from the builder before it goes on.
    virtual void DoAddFSSpecList(std::vector<TFSSpec>& files, long row);
    // The manager's count of clashes in the folder of row (0 none, the
    // 1-based position of the one, -1 several), after asking the user
    // whether they are replaced; a refusal throws the silent failure.
    virtual long PreflightInsertion(std::vector<TFSSpec>& files, long row);
    virtual void DoAdd(const TFSSpec& file);
    virtual void DoAddCmd();
    // Rebuilds the rows after the builder's naming changed.
    virtual void AdjustNaming();
    virtual void DoInfo(long row);
    virtual void SelectDirectory(UInt32 dirID);
    virtual void DoSetRTF(unsigned char isRTF, unsigned char mixedForm);
    // The listing, and the selected items' files as file URLs.
    virtual void DoCopy();
    // The files the clipboard names (file URLs or paths, one a line) are
    // added where Add would put them; a clipboard naming none beeps.
    virtual void DoPaste();
    // Where Add puts files: the selected folder (or a selected file's
    // folder), else the volume; -1 on an empty disc.
    virtual long AddTargetRow();
    std::string SelectedFileURLs();
    void PutFileURLs(const std::string& urls);
    // Which listing Copy puts out: true for the changed names only.
    virtual bool CopyChangedNames();
    virtual void DoClearSelection();
    // The folder row under the drag (a file row gives its folder's row);
    // -1 left of the cells or below the last row; row 0 when nothing else.
    long FindInsertionPosition(DragRef drag) override;
    // The target folder lights up while dragging.
    virtual void ShowMark(long row);
    virtual void HideMark(long row);
    void GetPinnedDragMouse(DragRef drag, LongPt* pt) override;
    // Keeps the first of each run of equal names (case-sensitive) and tells
    // the user about the ones left out.
    virtual void RemoveDuplicatesFromFSSpecArray(std::vector<TFSSpec>& files);
    // Rebuilds the rows and selects the node again.
    virtual void RefreshAfterNodeNameChange(const tISOManagerNode& node);

    // --- Overrides
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    bool BecomeGopher(bool becoming) override;
    void Draw(Rect* area) override;
    void DoDblClick(Point cell, short modifiers, long when) override;
    void DrawCell(Point cell, Rect* rect) override;
    void GetDragRegion(CDragTask& task) override;
    bool InCellDragRegion(Point where, Point cell) override;
    void GetDragImage(CDragTask& task, Point cell) override;
    void MoveSelection(Point cell) override;
    void ShowHideSelection(bool show) override;
    void CreateIEText() override;
    TCFString GetIEItemTitle(Point cell) override;
    bool SetIEItemTitle(Point cell, TCFString& title) override;
    void RefreshIEItem(Point cell) override;
    void PrepareInlineEdit(Point cell, LongPt* position) override;
    void SetupInlineEditParams(SInlineParams& params) override;
    // Tab and Shift-Tab inside an edit move it to the next or previous row.
    bool InlineEditTabulator(const SInlineRefCon* refCon, unsigned long modifiers) override;
    TCFString DrawNodeName(Point cell, Rect* rect, bool selected) override;
    void SetDimensions(short iconKind, short textSize) override;
    void ShowInsertionPoint() override;
    void HideInsertionPoint() override;
    void TrackInsertionPoint(DragRef drag) override;

    // The row drawn as the drop target; -1 when none.
    long GetMarkRow() const { return fMarkRow; }

private:
    // Moves to the next or previous row (wrapping with one row selected),
    // editing it when an edit was open.
    void TabToRow(bool back);
    void SelectRowAlone(long row);
    // The cell's pixels in QuickDraw coordinates.
    Rect QDRectOf(const Rect& frameRect);
    // From the pen after the name: the old-session icon, the arrow and the
    // own name, the attention icon, as they apply.
    void DrawRowMarkers(long row);
    void DrawSize(long row, const Rect& rect);
    long NameRoom(long row, const Rect& cellRect, short left);
    // Opens the target again after a drop into it closed it, selecting the
    // added names.
    void ReselectAdded(long target, const std::vector<TFSSpec>& files);
    UInt32 FolderOfRow(long row);

    // Loads the class icons on first use; a missing one fails.
    static void LoadClassIcons();

    long fMarkRow = -1;
    static Handle sArrowIcon, sOldSessionIcon, sCheckIcon, sAttentionIcon;
    // The choice of the Copy dialog, kept for the next time.
    static short sListingChoice;
};

// Whether a drop is large enough to wait for: more than 50 items, or any
// folder among them.
bool DropDataContainsFolders(const CDropData& drop);
// Whether every dropped item lies on an audio CD.
bool DropDataIsAudioCD(const CDropData& drop);
// Moves the bounds stored in 'DLOG' id so that its centre lies at where.h
// and 8 pixels above where.v.
void CenterDialog(short id, Point where);
