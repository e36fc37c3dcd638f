// Items arriving in the list: drops of files and of the list's own rows, the
// Add command, and the questions asked before items replace others.
#include "src/ui/datadisc/CISOBuilderPane.h"

#include "base/Endian.h"
#include "carbon/processes/Sound.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "carbon/windows/MacWindows.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/DLOGResource.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/datadisc/CISOBuilderManager.h"
#include "src/ui/datadisc/CISOBuilderPaneFilter.h"

#include <algorithm>
#include <memory>

namespace {

constexpr OSType kFolderType = 'fold';
// Held while items are added, so that running short of memory shows while
// there is still room to report it.
constexpr Size kReserveBytes = 102400;
// Options of the Add dialog: several items, packages as items, aliases not
// resolved, no type pop-up and no translation.
constexpr unsigned long kAddDialogFlags = 0x12A5;
// Pixels the wait dialog's centre stands above the drop point.
constexpr short kDialogAboveDrop = 8;

Point Cell(long row) { return Point{short(row), 0}; }

// The wait dialog of a long drop, shown at once and gone with the scope.
class StWaitDialog {
public:
    StWaitDialog(short id, Point where) {
        CenterDialog(id, where);
        auto director = std::make_unique<CDLOGDirector>();
        director->IDLOGDirector(id, gApplication, false);
        CWindow* window = director->GetWindow();
        if (window) {
            // The dialog stands where the drop was, not where dialogs go.
            Rect bounds = DLOGResource::Read(id).bounds;
            MoveWindow(window->GetMacWindow(), bounds.left, bounds.top, true);
            window->Show();
            window->Update();
        }
        fDirector = std::move(director);
    }
    StWaitDialog(const StWaitDialog&) = delete;
    StWaitDialog& operator=(const StWaitDialog&) = delete;

private:
    std::unique_ptr<CDLOGDirector> fDirector;
};

} // namespace

// --- The drop area

void CISOBuilderPane::DropData(CDropData* drop) {
    if (!drop) return;
    // A drop ends an edit; its text is thrown away, the list is about to change.
    if (IsCurrentlyInlineEditing()) TearDownInlineEdit();
    if (drop->flavor == kCellFlavor) {
        std::vector<UInt8> first(size_t(std::max<long>(drop->data.GetElementSize(), 0)));
        if (drop->data.GetNumItems() > 0) drop->data.GetArrayItem(first.data(), 1);
        if (drop->data.GetNumItems() > 0 && NamesOwnPane(first.data(), Size(first.size())))
            MoveSelection(Cell(drop->position));
        else
            SysBeep(1);
        return;
    }
    if (drop->files.empty()) return;
    if (DropDataIsAudioCD(*drop)) {
        if (fSupervisor) fSupervisor->ProviderChanged(this, kDropChange, drop);
        return;
    }
    std::vector<TFSSpec> files = drop->files;
    try {
        if (gInBackground && DropDataContainsFolders(*drop)) {
            Point where = drop->dropPoint;
            Prepare();
            LocalToGlobal(&where);
            StWaitDialog wait(kWaitDialog, where);
            DoAddFSSpecList(files, drop->position);
        } else {
            DoAddFSSpecList(files, drop->position);
        }
    } catch (...) {
        Refresh();
        throw;
    }
    Refresh();
}

long CISOBuilderPane::FindInsertionPosition(DragRef drag) {
    LongPt pt;
    GetPinnedDragMouse(drag, &pt);
    FileListManager* manager = GetManager();
    LongRect cells;
    Rect all;
    GetTableBounds(&all);
    if (!CellsToPixels(&all, &cells) || pt.h < cells.left || pt.v >= cells.bottom) return -1;
    Point cell{-1, -1};
    if (!FindHitCell(&pt, &cell) || cell.v < 0) return 0;
    long row = cell.v;
    if (!manager->IsContainer(row)) row = manager->FindParentNode(row);
    return row < 0 ? 0 : row;
}

// Not pinned: a drag left of the cells or below the last row targets the
// volume.
void CISOBuilderPane::GetPinnedDragMouse(DragRef drag, LongPt* pt) {
    Prepare();
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    GlobalToLocal(&mouse);
    QDToFrame(mouse, pt);
}

void CISOBuilderPane::ShowMark(long row) {
    fMarkRow = -1;
    if (row < 0 || row >= GetManager()->CountNodes()) return;
    fMarkRow = row;
    if (!IsSelected(Cell(row))) {
        Rect cells{short(row), 0, short(row + 1), 1};
        Hilite(&cells, true);
    }
}

void CISOBuilderPane::HideMark(long row) {
    fMarkRow = -1;
    if (row < 0 || row >= GetManager()->CountNodes()) return;
    if (!IsSelected(Cell(row))) {
        Rect cells{short(row), 0, short(row + 1), 1};
        Hilite(&cells, false);
    }
}

void CISOBuilderPane::ShowInsertionPoint() {
    if (fDrag) fInsertion = FindInsertionPosition(fDrag);
    ShowMark(fInsertion);
}

void CISOBuilderPane::HideInsertionPoint() { HideMark(fInsertion); }

void CISOBuilderPane::TrackInsertionPoint(DragRef drag) {
    long position = FindInsertionPosition(drag);
    if (position == fInsertion) return;
    if (fInsertionShown) HideMark(fInsertion);
    fInsertion = position;
    if (fInsertionShown) ShowMark(fInsertion);
}

// --- Adding files

void CISOBuilderPane::DoAddFSSpecList(std::vector<TFSSpec>& files, long row) {
    CISOBuilderManager* manager = GetISOManager();
    StAllocCanFail canFail;
    Handle reserve = NewHandle(kReserveBytes);
    try {
        FailNIL(reserve);
        RemoveDuplicatesFromFSSpecArray(files);
        if (manager->CountNodes() == 0 && files.size() > 1) {
            // Several items make a volume of the default name to hold them.
            NewFolder();
            row = 0;
            Refresh();
        }
        long clashes = PreflightInsertion(files, row);
        DeselectAll(!gInBackground);
        bool reopen = false;
        if (clashes != 0 && row >= 0 && row < manager->CountNodes() && manager->IsOpen(row)) {
            // Replaced rows go and come back in a closed folder, which is
            // opened again once, after all of them.
            CloseNode(row, false);
            reopen = true;
        }
        // Adding an item reads its folder's rows again, which takes the
        // earlier items' rows out of the selection: the added items are
        // remembered by place and name and selected once all are in.
        std::vector<std::pair<UInt32, TCFString>> added;
        for (const TFSSpec& file : files) {
            long landed = row;
            manager->DoAddFSSpec(file, landed);
            if (landed >= 0 && landed < manager->CountNodes()) added.emplace_back(FolderOfRow(landed), manager->GetNodeMacName(landed));
        }
        if (gInBackground) Refresh();
        if (reopen) {
            ReselectAdded(row, files);
        } else {
            DeselectAll(false);
            for (const auto& [folder, name] : added) {
                long shown = folder == 0 ? 0 : manager->GetSubNodeID(manager->GetNodeFromDirectoryID(folder), name);
                if (shown >= 0) SelectCell(Cell(shown), true, false);
            }
            if (!gInBackground) Refresh();
        }
        ScrollToSelection();
    } catch (...) {
        DisposeHandle(reserve);
        manager->RefreshHierarchy(0);
        Refresh();
        throw;
    }
    DisposeHandle(reserve);
}

// The directory that holds the row's node; 0 for the volume itself.
UInt32 CISOBuilderPane::FolderOfRow(long row) {
    FileListManager* manager = GetManager();
    long parent = row == 0 ? -1 : manager->FindParentNode(row);
    return parent < 0 ? 0 : manager->GetDirectoryID(parent);
}

void CISOBuilderPane::ReselectAdded(long target, const std::vector<TFSSpec>& files) {
    FileListManager* manager = GetManager();
    OpenNode(target, false);
    DeselectAll(true);
    for (const TFSSpec& file : files) {
        long row = manager->GetSubNodeID(target, file.GetName());
        if (row >= 0) SelectCell(Cell(row), true, true);
    }
}

long CISOBuilderPane::PreflightInsertion(std::vector<TFSSpec>& files, long row) {
    FileListManager* manager = GetManager();
    if (manager->CountNodes() == 0) return 0;
    long clashes = manager->PreflightInsertion(files, row < 0 ? 0 : row);
    if (clashes == 0) return 0;
    short answer = 0;
    if (clashes > 0) {
        UMessenger::ParamText(files[size_t(clashes - 1)].GetName(), TCFString(), TCFString(), TCFString());
        answer = UMessenger::PresentAlert(kReplaceOneAlert, 2);
    } else {
        answer = UMessenger::PresentAlert(kReplaceSeveralAlert, 2);
    }
    if (answer != 1) LException::Throw(1);
    return clashes;
}

// Names are compared as the disc's folders compare them, without regard to
// case: of two items whose names differ only in case the second would
// otherwise replace the first unseen. The sort puts such names side by side.
void CISOBuilderPane::RemoveDuplicatesFromFSSpecArray(std::vector<TFSSpec>& files) {
    UFSSpec::SortTFSSpecs(files);
    FileListManager* manager = GetManager();
    std::vector<TFSSpec> kept;
    std::vector<TCFString> repeated;
    for (const TFSSpec& file : files) {
        TCFString name = file.GetName();
        if (!kept.empty() && manager->FileListManager::SameName(kept.back().GetName(), name)) {
            if (repeated.empty() || !manager->FileListManager::SameName(repeated.back(), name))
                repeated.push_back(kept.back().GetName());
            continue;
        }
        kept.push_back(file);
    }
    files = std::move(kept);
    if (repeated.size() == 1) {
        UMessenger::ParamText(TCFString(), repeated.front(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessageStrings, kOneDuplicateItem);
    } else if (repeated.size() > 1) {
        UMessenger::PostMessage(kMessageStrings, kDuplicatesItem);
    }
}

long CISOBuilderPane::AddTargetRow() {
    FileListManager* manager = GetManager();
    long row = -1;
    if (CountSelectedCells() == 1) {
        row = GetFirstSelection();
        if (!manager->IsContainer(row)) row = manager->FindParentNode(row);
    } else if (manager->CountNodes() > 0) {
        row = 0;
        if (!manager->IsOpen(0)) OpenNode(0, false);
    }
    return row;
}

void CISOBuilderPane::DoAdd(const TFSSpec& file) {
    std::vector<TFSSpec> files{file};
    DoAddFSSpecList(files, AddTargetRow());
}

void CISOBuilderPane::DoAddCmd() {
    FileListManager* manager = GetManager();
    std::vector<TFSSpec> chosen;
    bool resolve = manager->GetResolveAliasOption();
    CISOBuilderPaneFilter filter;
    if (!UNavigation::SingleCheckAskChooseObjects(chosen, resolve, TCFString(kMessageStrings, kAliasOptionItem),
                                                  kAddDialogFlags, nullptr, &filter, 0))
        return;
    manager->SetResolveAliasOption(resolve);
    for (const TFSSpec& file : chosen) {
        try {
            DoAdd(file);
        } catch (const LException& e) {
            if (e.GetErrorCode() != 1) ErrorAlert(e);
        }
    }
}

// --- Moving rows onto folders

void CISOBuilderPane::MoveSelection(Point cell) {
    FileListManager* manager = GetManager();
    long rows = manager->CountNodes();
    if (CountSelectedCells() == 0 || rows == 0) return;
    long target = std::clamp<long>(cell.v, 0, rows - 1);
    if (IsSelected(Cell(target))) return;
    UInt32 targetDir = manager->GetDirectoryID(target);

    // Open folders close first, so that the selection names whole subtrees.
    std::vector<UInt32> reopen;
    for (long row = GetFirstSelection(); row >= 0 && row < manager->CountNodes(); ++row) {
        if (!IsSelected(Cell(row)) || !manager->IsContainer(row) || !manager->IsOpen(row)) continue;
        reopen.push_back(manager->GetDirectoryID(row));
        CloseNode(row, false);
    }

    // A file row's directory is its folder's: the target is found again as
    // that folder's row.
    target = manager->GetNodeFromDirectoryID(targetDir);
    if (target < 0) {
        SysBeep(1);
        return;
    }
    // A list of rows holds 32-bit row numbers, as the manager reads them.
    CArray moving(sizeof(SInt32), 4);
    for (long row = 0; row < manager->CountNodes(); ++row) {
        if (!IsSelected(Cell(row))) continue;
        if (manager->FindParentNode(row) == target && row != target) continue;
        SInt32 item = SInt32(row);
        moving.Add(&item);
    }
    if (moving.GetNumItems() == 0) {
        for (UInt32 dir : reopen)
            if (long row = manager->GetNodeFromDirectoryID(dir); row >= 0) OpenNode(row, false);
        return;
    }
    if (!manager->CanMove(moving, target)) {
        SysBeep(1);
        return;
    }
    DeselectAll(true);
    for (long i = 1; i <= moving.GetNumItems(); ++i) {
        SInt32 row = 0;
        moving.GetArrayItem(&row, i);
        long newRow = manager->MoveNode(row, manager->GetNodeFromDirectoryID(targetDir));
        // The rows still to move shift with the one that left and the one
        // that came.
        for (long j = i + 1; j <= moving.GetNumItems(); ++j) {
            SInt32 other = 0;
            moving.GetArrayItem(&other, j);
            if (other > row) --other;
            if (newRow >= 0 && other >= newRow) ++other;
            moving.SetArrayItem(&other, j);
        }
        long shown = newRow >= 0 ? newRow : manager->GetNodeFromDirectoryID(targetDir);
        if (shown >= 0) SelectCell(Cell(shown), true, true);
    }
    for (UInt32 dir : reopen)
        if (long row = manager->GetNodeFromDirectoryID(dir); row >= 0) OpenNode(row, false);
    ScrollToSelection();
}

// --- Free functions

bool DropDataContainsFolders(const CDropData& drop) {
    if (long(drop.files.size()) > CISOBuilderPane::kManyDroppedItems) return true;
    return std::any_of(drop.files.begin(), drop.files.end(),
                       [](const TFSSpec& file) { return file.GetFileType() == kFolderType; });
}

bool DropDataIsAudioCD(const CDropData& drop) {
    return std::all_of(drop.files.begin(), drop.files.end(),
                       [](const TFSSpec& file) { return UHFS::IsAudioCD(file.GetVolume()); });
}

void CenterDialog(short id, Point where) {
    Handle dlog = GetResource('DLOG', id);
    if (!dlog || GetHandleSize(dlog) < Size(4 * sizeof(UInt16))) return;
    auto* bytes = reinterpret_cast<UInt8*>(*dlog);
    short top = short(ReadBE16(bytes)), left = short(ReadBE16(bytes + 2));
    short bottom = short(ReadBE16(bytes + 4)), right = short(ReadBE16(bytes + 6));
    short height = short(bottom - top), width = short(right - left);
    short newTop = short(where.v - kDialogAboveDrop - height / 2);
    short newLeft = short(where.h - width / 2);
    WriteBE16(bytes, UInt16(newTop));
    WriteBE16(bytes + 2, UInt16(newLeft));
    WriteBE16(bytes + 4, UInt16(newTop + height));
    WriteBE16(bytes + 6, UInt16(newLeft + width));
}
