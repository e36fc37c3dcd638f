#include "src/ui/datadisc/CISOBuilderPane.h"

#include "base/Clock.h"
#include "carbon/drawing/Inversion.h"
#include "carbon/drawing/Palettes.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/icons/IconServices.h"
#include "carbon/processes/Sound.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/names/JolietNames.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/drag/CDragTask.h"
#include "src/framework/drag/CDropData.h"
#include "src/foundation/graphics/CScreenBuffer.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/SInlineParams.h"
#include "src/hiview/inline/SetupInlineEditISOParams.h"
#include "src/ui/datadisc/CISOBuilderManager.h"
#include "src/ui/iteminfo/CInfoSheet.h"
#include "src/ui/outline/UTriangle.h"

#include <algorithm>

Handle CISOBuilderPane::sArrowIcon = nullptr;
Handle CISOBuilderPane::sOldSessionIcon = nullptr;
Handle CISOBuilderPane::sCheckIcon = nullptr;
Handle CISOBuilderPane::sAttentionIcon = nullptr;

namespace {

constexpr char kEnterChar = 3, kBackspaceChar = 8, kTabChar = 9, kReturnChar = 13;
constexpr char kLeftArrowChar = 28, kRightArrowChar = 29, kUpArrowChar = 30, kDownArrowChar = 31;
constexpr Byte kUpArrowKey = 0x7E, kDownArrowKey = 0x7D;
constexpr short kEditMenu = 3;
constexpr short kIconSize = 16;
constexpr short kSmallRowHeight = 16, kRowHeight = 19;
constexpr short kTextBaseline = 14;
constexpr short kTriangleLeft = 10;
// Pixels after the old-session and attention icons, and between the arrow
// and the own name.
constexpr short kMarkerStep = 12;
// Palette entries of shared data and of a node's own name.
constexpr short kCommonDataEntry = 4, kOwnNameEntry = 10;
constexpr short kWaitCursorTicks = 30;
// The port's font: the list's text environment sets it to the application
// font at the list's size.
constexpr ThemeFontID kNameFont = kThemeCurrentPortFont;

const RGBColor kBlack{0, 0, 0};
const RGBColor kGreen{0, 0xFFFF, 0};

Handle LoadIcon(short id) {
    Handle suite = nullptr;
    GetIconSuite(&suite, id, kSelectorAllSmallData);
    return FailNILRes(suite);
}

// One cell of the single column.
Point Cell(long row) { return Point{short(row), 0}; }

} // namespace

short CISOBuilderPane::sListingChoice = CISOBuilderPane::kFullListingItem;

CISOBuilderPane::CISOBuilderPane() { LoadClassIcons(); }

CISOBuilderPane::~CISOBuilderPane() = default;

void CISOBuilderPane::LoadClassIcons() {
    if (sArrowIcon) return;
    sArrowIcon = LoadIcon(cArrowIcon);
    sOldSessionIcon = LoadIcon(cOldSessionIcon);
    sCheckIcon = LoadIcon(cCheckIcon);
    sAttentionIcon = LoadIcon(cAttentionIcon);
}

void CISOBuilderPane::IISOBuilderPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                      short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing,
                                      DescentPopup* popup, CISOBuilder* builder) {
    IFileListPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing, popup);
    SetCustomHilite(true);
    IArrayPaneCatcher(this);
    const OSType flavors[] = {kCellFlavor, CDropData::kFilesFlavor, 'hfs '};
    AcceptFlavors(flavors, short(std::size(flavors)));
    SetDrawsOwnDropHilite(1);
    SetManager(new CISOBuilderManager(this, builder));
    DependUpon(GetManager());
    SetDimensions(kMiniIcons, 10);
    GetManager()->ShowRoot();
    CreateIEText();
}

CISOBuilderManager* CISOBuilderPane::GetISOManager() const { return static_cast<CISOBuilderManager*>(GetManager()); }

CISOBuilder* CISOBuilderPane::GetBuilder() const { return GetISOManager()->GetISOBuilder(); }

// The icon kind is ignored: the list always shows small icons.
void CISOBuilderPane::SetDimensions(short, short textSize) {
    CFileListPane::SetDimensions(kSmallIcons, textSize);
    fIconWidth = fIconHeight = kIconSize;
    fRowHeight = textSize == 9 ? kSmallRowHeight : kRowHeight;
    SetDefaults(fDefaultColWidth, fRowHeight);
    fLevelIndent = fIconColumnWidth = short(textSize + 10);
    fIconOffset = short(2 * textSize + 10);
    fIndent.v = kTextBaseline;
    SetTriangleOffsets(kTriangleLeft, 0);
}

// --- Drawing

Rect CISOBuilderPane::QDRectOf(const Rect& frameRect) {
    LongRect frame{frameRect.top, frameRect.left, frameRect.bottom, frameRect.right};
    Rect qd;
    FrameToQDR(&frame, &qd);
    return qd;
}

void CISOBuilderPane::Draw(Rect* area) {
    if (GetManager()->CountNodes() > 0)
        CFileListPane::Draw(area);
    else
        DrawEmptyTable();
}

void CISOBuilderPane::DrawEmptyTable() {
    Prepare();
    LongRect frame;
    GetFrame(&frame);
    Rect box;
    FrameToQDR(&frame, &box);
    CWindow* window = GetWindow();
    if (!window || !window->IsCompositing()) EraseRect(&box);
    box.top = short(box.top + (box.bottom - box.top) / 4);
    CISOBuilder* builder = GetBuilder();
    auto* hfs = dynamic_cast<CHFSBuilder*>(builder);
    TCFString text(kEmptyListStrings, hfs && hfs->GetIsMP3Disc() ? kEmptyMP3Item : kEmptyListItem);
    if (short volume = builder->GetMacRefNum()) {
        TCFString mounted(kEmptyListStrings, kMountedVolumeItem);
        text = text + TCFString("\r\r") + mounted.PlugParams(UHFS::GetVolName(volume));
    }
    CFDrawContext context(kThemeSmallEmphasizedSystemFont, IsActive() ? kThemeStateActive : kThemeStateInactive);
    CFDraw::DrawString(text, context.SetJustification(1).SetWrap(true), box, false, 0);
}

void CISOBuilderPane::DrawCell(Point cell, Rect* rect) {
    long row = cell.v;
    CISOBuilderManager* manager = GetISOManager();
    if (row < 0 || row >= manager->CountNodes()) return;
    bool selected = IsSelected(cell) || row == fMarkRow;
    if (manager->IsContainer(row)) {
        Rect triangle = QDRectOf(GetTriangleRect(cell));
        UTriangle::DrawTriangle(triangle.left, triangle.top, manager->IsOpen(row));
    }
    Rect icon;
    GetIconRect(cell, &icon);
    manager->PlotNodeIcon(row, QDRectOf(icon), selected);
    if (IsCellBeingInlineEdited(cell)) return;
    DrawNodeName(cell, rect, selected);
    DrawRowMarkers(row);
    DrawSize(row, *rect);
}

void CISOBuilderPane::DrawRowMarkers(long row) {
    CISOBuilderManager* manager = GetISOManager();
    CISOBuilder* builder = GetBuilder();
    RGBForeColor(&kBlack);
    Point pen;
    auto plot = [&](Handle icon, short step) {
        GetPen(&pen);
        Rect r{short(pen.v - kTextBaseline + 2), pen.h, short(pen.v - kTextBaseline + 2 + kIconSize),
               short(pen.h + kIconSize)};
        PlotIconSuite(&r, kAlignNone, kTransformNone, icon);
        MoveTo(short(r.right + step), pen.v);
    };
    if (manager->GetSessionState(row) == 1) plot(sOldSessionIcon, kMarkerStep);
    unsigned char naming = builder->GetNaming();
    if (naming == CISOBuilder::kNamingISO || naming == CISOBuilder::kNamingRelaxed) {
        TCFString disc = manager->GetNodeName(row);
        TCFString own = manager->GetNodeMacName(row);
        if (!manager->SameName(disc, own)) {
            plot(sArrowIcon, 0);
            PmForeColor(kOwnNameEntry);
            CFDraw::DrawString(own, CFDrawContext(kNameFont));
            RGBForeColor(&kBlack);
        }
    } else if (naming == CISOBuilder::kNamingJoliet) {
        if (!IsJolietName(manager->GetNodeMacName(row), nullptr)) plot(sAttentionIcon, kMarkerStep);
    }
}

// Only where it does not run into what stands left of it.
void CISOBuilderPane::DrawSize(long row, const Rect& rect) {
    TCFString size = BytesToSmartMBString(GetISOManager()->GetNodeSize(row), false);
    CFDrawContext context(kNameFont);
    long width = CFDraw::StringWidth(size, context);
    Point pen;
    GetPen(&pen);
    long left = rect.right - kSizeRightMargin - width;
    if (left <= pen.h) return;
    RGBForeColor(&kBlack);
    MoveTo(short(left), pen.v);
    CFDraw::DrawString(size, context);
}

// The width a name may take before the size column, with a gap of this
// much; 0 where the cell gives no room at all.
long CISOBuilderPane::NameRoom(long row, const Rect& cellRect, short left) {
    constexpr long kNameGap = 12;
    TCFString size = BytesToSmartMBString(GetISOManager()->GetNodeSize(row), false);
    long room = cellRect.right - kSizeRightMargin - CFDraw::StringWidth(size, CFDrawContext(kNameFont)) - kNameGap - left;
    return std::max(room, 1L);
}

// A name that would run into the size column is shortened in its middle,
// where a file's name tells the least.
TCFString CISOBuilderPane::DrawNodeName(Point cell, Rect* rect, bool selected) {
    CISOBuilderManager* manager = GetISOManager();
    long row = cell.v;
    Point textPoint;
    GetTextPoint(cell, &textPoint);
    LongPt framePoint{textPoint.v, textPoint.h};
    Point qd;
    FrameToQD(&framePoint, &qd);
    TCFString name = manager->GetNodeName(row);
    long room = rect ? NameRoom(row, *rect, qd.h) : 0;
    long width = room > 0 && CFDraw::StringWidth(name, CFDrawContext(kNameFont)) > room ? room : 0;
    if (selected) {
        // A selected name stands on the hilite colour.
        Rect text;
        GetTextRect(cell, &text);
        Rect qdText = QDRectOf(text);
        if (width > 0) qdText.right = short(std::min<long>(qdText.right, qd.h + width + 1));
        RGBColor hilite;
        LMGetHiliteRGB(&hilite);
        RGBForeColor(&hilite);
        PaintRect(&qdText);
    }
    unsigned char mixedForm = 0;
    if (manager->IsCommonData(row))
        PmForeColor(kCommonDataEntry);
    else if (manager->IsRTF(row, &mixedForm))
        RGBForeColor(&kGreen);
    else
        RGBForeColor(&kBlack);
    CFDraw::DrawString(name, CFDrawContext(kNameFont), qd.h, qd.v, width, truncMiddle);
    return name;
}

bool CISOBuilderPane::InCellDragRegion(Point where, Point cell) {
    if (CFileListPane::InCellDragRegion(where, cell)) return true;
    CISOBuilderManager* manager = GetISOManager();
    unsigned char naming = GetBuilder()->GetNaming();
    if (naming != CISOBuilder::kNamingISO && naming != CISOBuilder::kNamingRelaxed) return false;
    TCFString own = manager->GetNodeMacName(cell.v);
    if (manager->SameName(manager->GetNodeName(cell.v), own)) return false;
    Rect text;
    GetTextRect(cell, &text);
    text.right = short(text.right + CFDraw::StringWidth(own, CFDrawContext(kNameFont)) + 16);
    return where.v >= text.top && where.v < text.bottom && where.h >= text.left && where.h < text.right;
}

void CISOBuilderPane::RefreshSizeColumn() {
    // The sizes change with every edit of the tree, and a composited window
    // redraws the pane as one.
    Refresh();
}

// --- Rows and selection

void CISOBuilderPane::SelectRowAlone(long row) {
    DeselectAll(true);
    SelectCell(Cell(row), false, true);
    ScrollToSelection();
}

void CISOBuilderPane::SelectDirectory(UInt32 dirID) {
    long row = GetManager()->GetNodeFromDirectoryID(dirID);
    if (row >= 0) SelectRowAlone(row);
}

void CISOBuilderPane::AdjustNaming() {
    if (gACurs) gACurs->StartSpinning(kWaitCursorTicks);
    GetManager()->RefreshHierarchy(0);
    Refresh();
}

void CISOBuilderPane::RefreshAfterNodeNameChange(const tISOManagerNode& node) {
    FileListManager* manager = GetManager();
    manager->RefreshHierarchy(0);
    long row = manager->GetNodeFromDirectoryID(node.dirID);
    if (row >= 0 && node.index != 0) row = manager->FindNthSubnode(row, node.index);
    if (row >= 0 && row < manager->CountNodes()) SelectRowAlone(row);
    Refresh();
}

void CISOBuilderPane::DoSetRTF(unsigned char isRTF, unsigned char mixedForm) {
    CISOBuilderManager* manager = GetISOManager();
    for (long row = manager->CountNodes() - 1; row >= 0; --row) {
        if (!IsSelected(Cell(row))) continue;
        manager->SetIsRTF(row, isRTF, mixedForm);
        RefreshCell(Cell(row));
    }
}

void CISOBuilderPane::DoClearSelection() { DoClear(); }

void CISOBuilderPane::DoDblClick(Point cell, short, long) {
    ResetAutoInlineTimer();
    DoInfo(cell.v);
}

void CISOBuilderPane::DoInfo(long row) {
    CISOBuilderManager* manager = GetISOManager();
    if (row >= 0 && row < manager->CountNodes()) {
        DeselectAll(true);
        SelectCell(Cell(row), false, true);
        CancelSelectChore();
        tISOManagerNode node;
        manager->GetNode(node, row);
        long index = node.index;
        if (CInfoSheet::RunInfoSheet(GetWindow(), GetBuilder(), node.dirID, index)) {
            node.index = SInt32(index);
            RefreshAfterNodeNameChange(node);
        }
    }
    BecomeGopher(true);
}

// --- Commands and keys

void CISOBuilderPane::UpdateMenus() {
    CFileListPane::UpdateMenus();
    if (!gBartender) return;
    if (CountSelectedCells() > 0)
        gBartender->EnableCmd(kClearCommand);
    if (GetManager()->CountNodes() > 0) gBartender->EnableCmd(kCopyCommand);
    if (gClipboard && (gClipboard->DataSize(kFileURLsType) > 0 || gClipboard->DataSize('TEXT') > 0))
        gBartender->EnableCmd(kPasteCommand);
}

void CISOBuilderPane::DoCommand(long command) {
    if (command == kCopyCommand)
        DoCopy();
    else if (command == kPasteCommand)
        DoPaste();
    else
        CFileListPane::DoCommand(command);
}

// In a modal dialog the menu bar is off; the list brings back the Edit menu
// for as long as it has the keyboard, so that Copy and Clear reach it.
bool CISOBuilderPane::BecomeGopher(bool becoming) {
    if (!CFileListPane::BecomeGopher(becoming)) return false;
    CWindow* window = GetWindow();
    if (!gBartender || !window || !window->IsModal() || !window->IsVisible()) return true;
    if (becoming)
        gBartender->EnableMenu(kEditMenu);
    else
        gBartender->DisableMenu(kEditMenu);
    return true;
}

void CISOBuilderPane::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    short modifiers = event ? event->modifiers : 0;
    if (modifiers & cmdKey) {
        bool all = modifiers & optionKey;
        switch (theChar) {
        case '1':
            DoSetRTF(0, 0);
            return;
        case '2':
            DoSetRTF(1, 0);
            return;
        case '3':
            DoSetRTF(1, 1);
            return;
        case kRightArrowChar:
        case kDownArrowChar:
            OpenSelection(all);
            return;
        case kLeftArrowChar:
        case kUpArrowChar:
            CloseSelection(all);
            return;
        case kReturnChar:
            ToggleInlineEdit();
            return;
        case 'I':
        case 'i':
            DoInfo(GetFirstSelection());
            return;
        default:
            CFileListPane::DoKeyDown(theChar, keyCode, event);
            return;
        }
    }
    switch (theChar) {
    case kTabChar:
        TabToRow(modifiers & shiftKey);
        return;
    case kBackspaceChar: {
        // Delete clears (removes) the selected items; the edit closes first,
        // keeping its text.
        bool wasEditing = IsCurrentlyInlineEditing();
        if (wasEditing && !StopInlineEdit(false)) return;
        DoClearSelection();
        if (!wasEditing) CFileListPane::DoKeyDown(theChar, keyCode, event);
        return;
    }
    case kReturnChar:
    case kEnterChar:
        if (IsCurrentlyInlineEditing()) {
            StopInlineEdit(false);
            return;
        }
        CFileListPane::DoKeyDown(theChar, keyCode, event);
        return;
    default:
        CFileListPane::DoKeyDown(theChar, keyCode, event);
    }
}

bool CISOBuilderPane::InlineEditTabulator(const SInlineRefCon*, unsigned long modifiers) {
    TabToRow(modifiers & shiftKey);
    return true;
}

// The edit's text is kept when it closes; an edit that refuses to close
// keeps the keyboard.
void CISOBuilderPane::TabToRow(bool back) {
    bool wasEditing = IsCurrentlyInlineEditing();
    if (wasEditing && !StopInlineEdit(false)) return;
    long rows = GetManager()->CountNodes();
    if (rows == 0) return;
    if (CountSelectedCells() == 1) {
        long row = GetFirstSelection();
        row = back ? (row == 0 ? rows - 1 : row - 1) : (row == rows - 1 ? 0 : row + 1);
        SelectRowAlone(row);
    } else {
        EventRecord key{keyDown, 0, TickCount(), Point{0, 0}, 0};
        CFileListPane::DoKeyDown(back ? kUpArrowChar : kDownArrowChar, back ? kUpArrowKey : kDownArrowKey, &key);
    }
    if (wasEditing && CountSelectedCells() == 1) StartInlineEdit(Cell(GetFirstSelection()));
}

// --- Editing names in place

void CISOBuilderPane::CreateIEText() { CFileListPane::CreateIEText(); }

TCFString CISOBuilderPane::GetIEItemTitle(Point cell) { return GetManager()->GetNodeName(cell.v); }

bool CISOBuilderPane::SetIEItemTitle(Point cell, TCFString& title) {
    CISOBuilderManager* manager = GetISOManager();
    if (cell.v < 0 || cell.v >= manager->CountNodes()) return false;
    tISOManagerNode node;
    manager->GetNode(node, cell.v);
    if (node.dirID == 0) return false;
    CISOBuilder* builder = GetBuilder();
    if (!builder->CheckName(node.dirID, node.index, title)) return false;
    // A folder row names its own directory; its name lives in its parent.
    UInt32 parent = node.dirID;
    if (node.index == 0) {
        CISODir* dir = builder->GetParent(node.dirID);
        parent = dir ? dir->GetID() : 0;
    }
    if (parent) builder->UpdateNames(parent, false);
    if (node.index != 0) {
        tISO9660Node info{};
        if (builder->GetNodeInfo(node.dirID, title, info) == noErr) node.index = info.index;
    }
    RefreshAfterNodeNameChange(node);
    return true;
}

void CISOBuilderPane::RefreshIEItem(Point cell) {
    if (cell.v < 0 || cell.v >= GetManager()->CountNodes()) return;
    tISOManagerNode node;
    GetManager()->GetNode(node, cell.v);
    RefreshAfterNodeNameChange(node);
}

void CISOBuilderPane::PrepareInlineEdit(Point cell, LongPt* position) {
    LongRect cellRect;
    GetCellRect(cell, &cellRect);
    position->v = cellRect.top + 3;
    position->h = fIconColumnWidth + GetCellIndent(cell) + cellRect.left + fIconOffset - 1;
}

void CISOBuilderPane::SetupInlineEditParams(SInlineParams& params) {
    CFileListPane::SetupInlineEditParams(params);
    Point cell = GetEditedCell();
    if (cell.v < 0) cell = Cell(GetFirstSelection());
    if (cell.v < 0 || cell.v >= GetManager()->CountNodes()) return;
    tISOManagerNode node;
    GetManager()->GetNode(node, cell.v);
    SetupInlineEditISOParams(GetBuilder(), node.dirID, node.index, params);
}

void CISOBuilderPane::ShowHideSelection(bool) {}

// --- Dragging rows

// One row drags as its image; several as the outlines of their items.
void CISOBuilderPane::GetDragRegion(CDragTask& task) {
    if (CountSelectedCells() > 1) CFileListPane::GetDragRegion(task);
}

void CISOBuilderPane::GetDragImage(CDragTask& task, Point cell) {
    if (cell.v < 0 || cell.v >= GetManager()->CountNodes() || CountSelectedCells() != 1) return;
    Prepare();
    Rect icon, text;
    GetIconRect(cell, &icon);
    GetTextRect(cell, &text);
    icon = QDRectOf(icon);
    text = QDRectOf(text);
    Rect both{std::min(icon.top, text.top), std::min(icon.left, text.left), std::max(icon.bottom, text.bottom),
              std::max(icon.right, text.right)};
    Point origin{both.top, both.left};
    LocalToGlobal(&origin);
    Rect global = both;
    OffsetRect(&global, short(origin.h - both.left), short(origin.v - both.top));
    CScreenBuffer* buffer = task.AllocateScreenBuffer(global);
    if (!buffer) return;
    // The buffer's own coordinates start at the union's top-left corner.
    OffsetRect(&icon, short(-both.left), short(-both.top));
    OffsetRect(&text, short(-both.left), short(-both.top));
    buffer->BeginDrawing();
    GetManager()->PlotNodeIcon(cell.v, icon, true);
    MoveTo(short(text.left + 1), short(text.top + fFontInfo.ascent));
    CFDraw::DrawString(GetManager()->GetNodeName(cell.v), CFDrawContext(kNameFont));
    buffer->EndDrawing();
    RgnHandle mask = NewRgn();
    RgnHandle textRegion = NewRgn();
    RectRgn(mask, &icon);
    RectRgn(textRegion, &text);
    UnionRgn(mask, textRegion, mask);
    DisposeRgn(textRegion);
    task.SetDragImage(origin, mask, kDragRegionAndImage);
}
