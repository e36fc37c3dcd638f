/*
 * Keeps a tree as a flat list of its visible rows, in which a row's children follow it one level
 * deeper. Opening a row inserts its contents below it, and closing deletes the deeper rows that
 * follow. A second list, fDescent, holds the chain of containers descended into, outermost first,
 * and the contents of its last entry are what the rows show. Rows and levels count from 0 but both
 * arrays from 1, hence the added ones. Several methods here are empty defaults that leave the real
 * model to a subclass.
 */
#include "src/ui/datadisc/FileListManager.h"

#include "src/foundation/core/LException.h"
#include "src/ui/datadisc/FileListView.h"

#include "corefoundation/CFString.h"

namespace {
constexpr short kRowBlock = 40;
constexpr short kDescentBlock = 3;
} // namespace

FileListManager::FileListManager(FileListView* pane, long recordSize)
    : fPane(pane), fRecordSize(recordSize), fRows(recordSize, kRowBlock), fDescent(recordSize, kDescentBlock) {}

FileListManager::~FileListManager() = default;

bool FileListManager::IsContainer(long row) { return (GetNodeFlags(row) & kNodeContainer) != 0; }
bool FileListManager::IsOpen(long row) { return (GetNodeFlags(row) & kNodeOpen) != 0; }
bool FileListManager::IsSpecial(long row) { return (GetNodeFlags(row) & kNodeSpecial) != 0; }

Handle FileListManager::GetNodeIcon(long) { return nullptr; }
IconRef FileListManager::GetNodeIconRef(long, SInt16*, IconTransformType*) { return nullptr; }
void FileListManager::PlotNodeIcon(long, const Rect&, bool) {}
// The result must be the number of rows inserted directly below the given one, since
// InsertNodeContents walks just that many.
long FileListManager::InsertOneLevelDeepNodeContents(long) { return 0; }

void FileListManager::ResetNodeFlags(long row, UInt16 bits) { SetNodeFlags(row, GetNodeFlags(row) & ~bits); }

bool FileListManager::SameName(const TCFString& a, const TCFString& b) {
    return a.CompareTo(b, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

TCFString FileListManager::GetNodeMacName(long row) { return GetNodeName(row); }

// ---- row storage

void FileListManager::AppendNode(const tISOManagerNode& node) { fRows.Add(const_cast<tISOManagerNode*>(&node)); }

// Deleting from the end keeps the numbers of the remaining items valid.
void FileListManager::DeleteAllNodes() {
    for (long i = fRows.GetNumItems(); i >= 1; --i) fRows.DeleteItem(i);
}

void FileListManager::DeleteNode(long row) { fRows.DeleteItem(row + 1); }
void FileListManager::RemoveNode(long row) { DeleteNode(row); }

void FileListManager::WriteNode(const tISOManagerNode& node, long row) {
    fRows.SetArrayItem(const_cast<tISOManagerNode*>(&node), row + 1);
}

void FileListManager::InsertNode(const tISOManagerNode& node, long row) {
    fRows.InsertAtIndex(const_cast<tISOManagerNode*>(&node), row + 1);
}

void FileListManager::GetNode(tISOManagerNode& node, long row) { fRows.GetArrayItem(&node, row + 1); }

long FileListManager::MoveNode(long, long) { return 0; }
void FileListManager::NewContainerNode(long&) {}
bool FileListManager::NodeHasSubNode(long, const TCFString&) { return false; }
void FileListManager::DoAddFSSpec(const TFSSpec&, long&) {}

// ---- opening and closing

void FileListManager::OpenNode(long row, bool all) {
    UInt16 flags = GetNodeFlags(row);
    // An open row is left alone, or its contents would be inserted twice.
    if (!(flags & kNodeContainer) || (flags & kNodeOpen)) return;
    SetNodeFlags(row, flags | kNodeOpen);
    long inserted = InsertNodeContents(row);
    // Backwards, so that the rows still to visit keep their numbers.
    if (all)
        for (long r = row + inserted; r > row; --r) OpenNode(r, true);
}

// Returns the rows inserted at all depths. If row 2 gets three children, they are rows 3 to 5; if
// row 4 is an open container with two children, these become rows 5 and 6, the old row 5 becomes
// 7, and the result is 5. Walking backwards keeps row 3 in place until its turn.
long FileListManager::InsertNodeContents(long row) {
    long inserted = InsertOneLevelDeepNodeContents(row);
    long total = inserted;
    for (long r = row + inserted; r > row; --r)
        if ((GetNodeFlags(r) & (kNodeContainer | kNodeOpen)) == (kNodeContainer | kNodeOpen))
            total += InsertNodeContents(r);
    return total;
}

void FileListManager::CloseNode(long row, bool all) {
    long level = GetNodeLevel(row);
    // Each deletion moves the next row up to row + 1, so the index stays the same.
    while (row + 1 < CountNodes() && GetNodeLevel(row + 1) > level) {
        // Clears the open flag of nested containers too. Without it a model that keeps the flag
        // shows them open again when this row is reopened.
        if (all && IsContainer(row + 1) && IsOpen(row + 1)) CloseNode(row + 1, true);
        DeleteNode(row + 1);
    }
    ResetNodeFlags(row, kNodeOpen);
}

// ---- finding rows

long FileListManager::FindNthSubnode(long row, long n) {
    // Row -1 stands for the top of the list and needs no open flag.
    if (row >= 0 && !IsOpen(row)) return -1;
    long count = CountNodes();
    long r = row + 1;
    if (r >= count) return r;
    long childLevel = GetNodeLevel(r);
    long seen = 0;
    for (;; ++r) {
        // With fewer than n children the result is the place just after them. For levels 0, 1, 2,
        // 1, 0 and row 0 open, n = 2 gives row 3 and n = 3 gives row 4.
        if (r >= count) return count;
        long level = GetNodeLevel(r);
        if (level < childLevel) return r;
        if (level == childLevel && ++seen == n) return r;
    }
}

long FileListManager::FindParentNode(long row) {
    if (row < 0 || row >= CountNodes()) return -1;
    long level = GetNodeLevel(row);
    for (long r = row - 1; r >= 0; --r)
        if (GetNodeLevel(r) < level) return r;
    return -1;
}

void FileListManager::FindParentNodes(CArray& parents, long row) {
    // The list is emptied first, then filled from the nearest parent outwards.
    for (long i = parents.GetNumItems(); i >= 1; --i) parents.DeleteItem(i);
    // A parent always stands above its child: a model that calls the top row
    // its own parent must not make this walk go round for ever.
    for (long child = row, parent = FindParentNode(row); parent >= 0 && parent < child;
         child = parent, parent = FindParentNode(parent)) {
        SInt32 item = SInt32(parent);
        parents.Add(&item);
    }
}

bool FileListManager::NodeIsInList(CArray& rows, long row) {
    for (long i = 1; i <= rows.GetNumItems(); ++i) {
        SInt32 item = 0;
        rows.GetArrayItem(&item, i);
        if (item == row) return true;
    }
    return false;
}

long FileListManager::GetSubNodeID(long row, const TCFString& name) {
    // Only visible rows are searched, so a closed container gives -1 whatever it holds.
    if (!IsOpen(row)) return -1;
    long childLevel = GetNodeLevel(row) + 1;
    for (long r = row + 1; r < CountNodes(); ++r) {
        long level = GetNodeLevel(r);
        if (level < childLevel) break;
        if (level == childLevel && SameName(GetNodeMacName(r), name)) return r;
    }
    return -1;
}

bool FileListManager::CanMove(CArray& rows, long target) {
    if (!IsContainer(target)) return false;
    // Rows from different folders may bear the same name, so the moved names are also compared
    // with each other.
    std::vector<TCFString> names;
    for (long i = 1; i <= rows.GetNumItems(); ++i) {
        SInt32 row = 0;
        rows.GetArrayItem(&row, i);
        TCFString name = GetNodeMacName(row);
        if (NodeHasSubNode(target, name)) return false;
        for (const TCFString& other : names)
            if (SameName(name, other)) return false;
        names.push_back(name);
    }
    return true;
}

// Returns 0 for no clash, the file's place counted from 1 for a single one, and -1 for several. If
// only the third file clashes the result is 3, and the caller subtracts 1 to find it.
long FileListManager::PreflightInsertion(std::vector<TFSSpec>& files, long target) {
    long clashes = 0, position = 0;
    for (size_t i = 0; i < files.size(); ++i)
        if (NodeHasSubNode(target, files[i].GetName())) {
            ++clashes;
            position = long(i) + 1;
        }
    return clashes == 0 ? 0 : clashes == 1 ? position : -1;
}

// ---- descending

long FileListManager::Depth() { return fDescent.GetNumItems() - 1; }

void FileListManager::GetDescentNode(tISOManagerNode& node, long level) { fDescent.GetArrayItem(&node, level + 1); }

TCFString FileListManager::GetDescentListNodeName(long) { return TCFString(); }

// The top node stands in as row 0 only so that its contents have a row to go under; it is then
// removed.
void FileListManager::ShowRoot() {
    DeleteAllNodes();
    tISOManagerNode top;
    GetDescentNode(top, 0);
    AppendNode(top);
    InsertNodeContents(0);
    DeleteNode(0);
    AdjustPopup();
    if (fPane) fPane->SetArray(&fRows, false);
}

void FileListManager::DescendIntoNode(long row) {
    if (!IsContainer(row)) return;
    long depth = Depth();
    while (row >= 0 && GetNodeLevel(row) > depth) {
        tISOManagerNode node;
        GetNode(node, row);
        // The index stays fixed while the walk climbs, so each parent pushes its child down. From
        // depth 0, a row at level 2 goes in at item 2, then its level 1 parent takes item 2,
        // giving top, parent, row.
        fDescent.InsertAtIndex(&node, depth + 2);
        long parent = FindParentNode(row);
        // Guards against a model that names a row as its own parent.
        if (parent == row) break;
        row = parent;
    }
    RefreshHierarchy(Depth());
}

void FileListManager::RefreshHierarchy(long level) {
    DeleteAllNodes();
    tISOManagerNode top;
    GetDescentNode(top, level);
    // Entries deeper than the level shown are dropped, so Depth() then equals that level.
    for (long i = fDescent.GetNumItems(); i > level + 1; --i) fDescent.DeleteItem(i);
    AppendNode(top);
    InsertNodeContents(0);
    DeleteNode(0);
    AdjustPopup();
}

void FileListManager::GotoLevel(long level) {
    // Goes only upwards; the current level and deeper ones are ignored.
    if (level >= 0 && level < Depth()) RefreshHierarchy(level);
}

void FileListManager::AdjustPopup() {
    if (fPane) fPane->AdjustDescentListPopup();
}

// Code 1 is the one DoAddCmd passes over without an alert.
UInt32 FileListManager::GetDirectoryID(long) { throw LException(1); }
long FileListManager::GetNodeFromDirectoryID(UInt32) { throw LException(1); }
