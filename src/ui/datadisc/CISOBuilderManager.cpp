/*
 * Lists the directory tree of an ISO builder as rows and keeps the two in step. A folder's record
 * carries its own directory ID and index 0, a file's the ID of its folder and its 1-based position
 * there; ID 0 stands for the level above the root. Flags are kept in both the row and the builder,
 * so a folder that is read again regains its stored state. Edits change the builder and then
 * repair or reread the affected rows, because removing, sorting or renaming entries can shift the
 * positions that file rows hold.
 */
#include "src/ui/datadisc/CISOBuilderManager.h"

#include "files/aliases/Aliases.h"
#include "carbon/processes/Sound.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UAliases.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/system/UEvents.h"
#include "src/ui/UISOBuilderIcons.h"

namespace {
constexpr short kEditorStrings = 700;
constexpr short kNewFolderItem = 11;
constexpr short kCDVolumeItem = 12;
constexpr short kDVDVolumeItem = 14;
constexpr short kDocumentStrings = 8101;
constexpr short kAboveRootItem = 59;
constexpr short kUDF = 2;
constexpr long kSectorBytes = 2048;
constexpr long kBusyCursorDelay = 30;
constexpr UInt16 kFinderAliasFlag = 0x8000;
constexpr OSType kApplicationType = 'APPL';

// Rounds up to full sectors: 0 stays 0, 1 and 2048 give 2048, and 2049 gives 4096.
Int64 WholeSectors(Int64 bytes) { return (bytes + kSectorBytes - 1) / kSectorBytes * kSectorBytes; }
} // namespace

// The base class is told the size of this class's larger record, so its row list can hold the
// directory ID and index. The default volume name is picked once, from the file system targeted at
// construction.
CISOBuilderManager::CISOBuilderManager(FileListView* pane, CISOBuilder* builder)
    : FileListManager(pane, sizeof(tISOManagerNode)),
      fNewFolderName(kEditorStrings, kNewFolderItem),
      fDefaultVolumeName(kEditorStrings, builder->GetTargetFileSystem() == kUDF ? kDVDVolumeItem : kCDVolumeItem),
      fBuilder(builder) {}

CISOBuilderManager::~CISOBuilderManager() = default;

tISOManagerNode CISOBuilderManager::RowOf(long row) {
    tISOManagerNode node;
    GetNode(node, row);
    return node;
}

// Decides more than the display: name comparison, the numbering of new folders and the way rows
// are reread all depend on it.
bool CISOBuilderManager::LongNames() {
    unsigned char naming = fBuilder->GetNaming();
    return naming == CISOBuilder::kNamingMac || naming == CISOBuilder::kNamingJoliet;
}

unsigned char CISOBuilderManager::UpdateFlag() { return fBuilder->GetNaming() != CISOBuilder::kNamingMac; }

// ---- what a row shows

long CISOBuilderManager::GetNodeLevel(long row) {
    tISOManagerNode node = RowOf(row);
    // The level above the root has no entry in the builder, so ID 0 is answered here, as in the
    // other queries.
    return node.dirID == 0 ? 0 : fBuilder->GetLevel(node.dirID, node.index);
}

UInt16 CISOBuilderManager::GetNodeFlags(long row) {
    tISOManagerNode node = RowOf(row);
    if (node.dirID == 0) return kNodeContainer;
    long flags = 0;
    fBuilder->GetUserFlags(node.dirID, node.index, flags);
    return UInt16(flags);
}

void CISOBuilderManager::SetNodeFlags(long row, UInt16 flags) {
    tISOManagerNode node = RowOf(row);
    // Both copies must change together: the builder's outlives the row and is what RecordOf reads
    // when the folder is listed again.
    if (node.dirID != 0) fBuilder->SetUserFlags(node.dirID, node.index, flags);
    node.flags = flags;
    WriteNode(node, row);
}

long CISOBuilderManager::ContainedNodes(long row) {
    tISOManagerNode node = RowOf(row);
    if (node.dirID == 0) return fBuilder->GetRoot() ? 1 : 0;
    // A nonzero index marks a file. Without this test its folder's entries would be counted, since
    // a file's record holds the folder's ID.
    if (node.index != 0) return 0;
    return fBuilder->GetNumSubnodes(node.dirID);
}

TCFString CISOBuilderManager::NameOf(const tISOManagerNode& node) {
    if (node.dirID == 0) return TCFString(kDocumentStrings, kAboveRootItem);
    // Shows the long name or the ISO name, whichever the current naming scheme uses, so a row
    // matches what SameName compares.
    if (LongNames()) {
        TCFString name;
        fBuilder->GetName(node.dirID, node.index, name);
        return name;
    }
    unsigned char isoName[256] = {0};
    fBuilder->GetISOName(node.dirID, node.index, isoName);
    return TCFString(isoName, kCFStringEncodingISOLatin1);
}

TCFString CISOBuilderManager::GetNodeName(long row) { return NameOf(RowOf(row)); }

TCFString CISOBuilderManager::GetDescentListNodeName(long level) {
    tISOManagerNode node;
    GetDescentNode(node, level);
    return NameOf(node);
}

TCFString CISOBuilderManager::GetNodeMacName(long row) {
    tISOManagerNode node = RowOf(row);
    if (node.dirID == 0) return TCFString(kDocumentStrings, kAboveRootItem);
    // Unlike GetNodeName, this gives the builder's long name under every naming scheme.
    TCFString name;
    fBuilder->GetName(node.dirID, node.index, name);
    return name;
}

bool CISOBuilderManager::SameName(const TCFString& a, const TCFString& b) {
    return LongNames() ? FileListManager::SameName(a, b) : EqualISOName(a, b);
}

Handle CISOBuilderManager::GetNodeIcon(long row) {
    tISOManagerNode node = RowOf(row);
    bool application = (node.flags & kNodeApplication) != 0;
    return UISOBuilderIcons::GetNodeIcon(fBuilder, node.dirID, node.index, &application);
}

IconRef CISOBuilderManager::GetNodeIconRef(long row, SInt16* label, IconTransformType* transform) {
    tISOManagerNode node = RowOf(row);
    bool application = (node.flags & kNodeApplication) != 0;
    bool invisible = false;
    IconRef icon = UISOBuilderIcons::GetNodeIconRef(fBuilder, node.dirID, node.index, label, &invisible, &application);
    // An invisible item gets its own transform; PlotNodeIcon adds the selected bit on top, so a
    // row can show both states.
    if (transform) *transform = invisible ? IconTransformType(1) : IconTransformType(0);
    return icon;
}

void CISOBuilderManager::PlotNodeIcon(long row, const Rect& rect, bool selected) {
    IconTransformType transform = 0;
    IconRef icon = GetNodeIconRef(row, nullptr, &transform);
    if (icon) {
        if (selected) transform |= kTransformSelected;
        PlotIconRef(&rect, 0, transform, kIconServicesNormalUsageFlag, icon);
        // The reference from GetNodeIconRef is the caller's to release. The icon suite below is
        // only fetched when there is no reference.
        ReleaseIconRef(icon);
    } else if (Handle suite = GetNodeIcon(row)) {
        PlotIconSuite(&rect, 0, selected ? IconTransformType(kTransformSelected) : IconTransformType(0), suite);
    }
}

// ---- listing

tISOManagerNode CISOBuilderManager::RecordOf(UInt32 dir, long index) {
    // Turns a folder's entry, counted from 1, into a row record; a failed lookup throws.
    tISO9660Node info{};
    FailOSErr(fBuilder->GetNodeInfo(dir, index, info));
    tISOManagerNode record;
    if (info.subdirectoryID != 0) {
        // A subfolder is recorded by its own ID, which does not depend on its position among its
        // siblings.
        record = {kNodeContainer, info.subdirectoryID, 0};
    } else {
        // The Finder information is read byte by byte, high byte first: 0x80 and 0x00 in bytes 8
        // and 9 make 0x8000, the alias flag. The first four bytes hold the file type.
        UInt16 finderFlags = UInt16(info.finderInfo[8] << 8 | info.finderInfo[9]);
        OSType type = OSType(info.finderInfo[0]) << 24 | OSType(info.finderInfo[1]) << 16 |
                      OSType(info.finderInfo[2]) << 8 | info.finderInfo[3];
        UInt16 flags = (finderFlags & kFinderAliasFlag) ? kNodeSpecial : 0;
        if ((info.flags & kISO9660Executable) || type == kApplicationType) flags |= kNodeApplication;
        record = {flags, dir, SInt32(index)};
    }
    // Stored flags win over the computed ones, which keeps a folder's open state across rereads.
    // Zero counts as nothing stored, and the computed flags are then saved.
    long stored = 0;
    fBuilder->GetUserFlags(record.dirID, record.index, stored);
    if (stored != 0)
        record.flags = UInt16(stored);
    else
        fBuilder->SetUserFlags(record.dirID, record.index, record.flags);
    return record;
}

long CISOBuilderManager::InsertOneLevelDeepNodeContents(long row) {
    tISOManagerNode node = RowOf(row);
    if (node.dirID == 0) {
        if (!fBuilder->GetRoot()) return 0;
        InsertRootNode(row + 1);
        return 1;
    }
    if (node.index != 0) return 0;
    long count = fBuilder->GetNumSubnodes(node.dirID);
    // Entry i lands at row + i, so the entries follow their folder directly and in the builder's
    // order.
    for (long i = 1; i <= count; ++i) InsertNode(RecordOf(node.dirID, i), row + i);
    return count;
}

void CISOBuilderManager::InsertRootNode(long row) {
    // The caller must have made sure that a root exists.
    UInt32 root = fBuilder->GetRoot()->GetID();
    tISOManagerNode record{kNodeContainer, root, 0};
    long stored = 0;
    fBuilder->GetUserFlags(root, 0, stored);
    if (stored == 0)
        fBuilder->SetUserFlags(root, 0, kNodeContainer);
    else
        record.flags = UInt16(stored);
    InsertNode(record, row);
}

void CISOBuilderManager::ShowRoot() {
    // The record above the root goes in before the base class shows anything. TargetFolder relies
    // on it: an ID of 0 at the current depth means that nothing has been descended into.
    tISOManagerNode above{kNodeContainer, 0, 0};
    fDescent.Add(&above);
    FileListManager::ShowRoot();
}

long CISOBuilderManager::FindParentNode(long row) {
    long parent = FileListManager::FindParentNode(row);
    // At depth 0 an existing row without a parent is given row 0, so the volume row is its own
    // parent. Deeper down a negative result stays, as the current top folder has no row.
    if (parent < 0 && Depth() == 0 && row >= 0 && row < CountNodes()) return 0;
    return parent;
}

bool CISOBuilderManager::NodeHasSubNode(long row, const TCFString& name) {
    tISOManagerNode node = RowOf(row);
    if (node.dirID == 0 || node.index != 0) return false;
    long count = fBuilder->GetNumSubnodes(node.dirID);
    for (long i = 1; i <= count; ++i) {
        TCFString other;
        fBuilder->GetName(node.dirID, i, other);
        // Calls the base comparison directly, because GetName gives long names even when rows show
        // ISO names.
        if (FileListManager::SameName(other, name)) return true;
    }
    return false;
}

// ---- keeping rows in step with the builder

void CISOBuilderManager::StreamlineISOIndexes(long row, UInt32 dirID, long index, long level) {
    // Renumbers the siblings from row down, index being the position of the first. It stops at the
    // first shallower row and passes over deeper ones.
    for (long r = row; r < CountNodes(); ++r) {
        long rowLevel = GetNodeLevel(r);
        if (rowLevel < level) break;
        if (rowLevel != level) continue;
        tISOManagerNode node = RowOf(r);
        if (node.dirID == dirID && node.index != 0) {
            node.index = SInt32(index);
            WriteNode(node, r);
        }
        // Folders use up a position too, although their records hold 0. After entry 2 goes, a
        // file, a folder and a file take 2, 3 and 4, and only the two files are rewritten.
        ++index;
    }
}

void CISOBuilderManager::DeleteContentRows(long row) {
    // The level is read once, and the same row is deleted repeatedly because the next one moves up
    // into its place.
    long level = GetNodeLevel(row);
    while (row + 1 < CountNodes() && GetNodeLevel(row + 1) > level) DeleteNode(row + 1);
}

void CISOBuilderManager::RemoveNode(long row) {
    tISOManagerNode node = RowOf(row);
    // Level and position are read before the removal, while the builder still knows the entry. A
    // folder's record holds index 0, so its place among its siblings comes from the builder's
    // information.
    long level = GetNodeLevel(row);
    tISO9660Node info{};
    FailOSErr(fBuilder->GetNodeInfo(node.dirID, node.index, info));
    // The rows below an open folder go with it, or they would name entries
    // the builder no longer has.
    DeleteContentRows(row);
    FailOSErr(fBuilder->Remove(node.dirID, node.index));
    DeleteNode(row);
    // The next sibling has moved up to row and takes over the removed entry's position.
    StreamlineISOIndexes(row, info.dirID, info.index, level);
}

// Gives the row of the named entry, or -1 when the parent has no row, is closed or does not hold
// that name.
long CISOBuilderManager::InsertEntryRow(long parent, UInt32 dir, const TCFString& name) {
    tISO9660Node info{};
    if (parent < 0 || !IsOpen(parent) || fBuilder->GetNodeInfo(dir, name, info) != noErr) return -1;
    // Sorting the folder may have moved the siblings too: its rows are read
    // again, each sub-folder open as its stored flags say.
    DeleteContentRows(parent);
    InsertNodeContents(parent);
    return FindNthSubnode(parent, info.index);
}

long CISOBuilderManager::MoveNode(long row, long target) {
    tISOManagerNode node = RowOf(row);
    tISOManagerNode folder = RowOf(target);
    tISO9660Node info{};
    FailOSErr(fBuilder->GetNodeInfo(node.dirID, node.index, info));
    // Taken while the old index still finds the entry; afterwards the name is what locates it in
    // the new folder.
    TCFString name;
    fBuilder->GetName(node.dirID, node.index, name);
    long level = GetNodeLevel(row);
    // A refused move leaves the rows as they were and returns the old row.
    if (fBuilder->MoveNode(node.dirID, node.index, folder.dirID, TCFString()) != noErr) return row;

    long rowsGone = 1;
    while (row + rowsGone < CountNodes() && GetNodeLevel(row + rowsGone) > level) ++rowsGone;
    for (long i = 0; i < rowsGone; ++i) DeleteNode(row);
    StreamlineISOIndexes(row, info.dirID, info.index, level);
    // Rows taken from above the target pull it up: with three rows gone from row 2, target 8
    // becomes 5.
    if (row < target) target -= rowsGone;
    fBuilder->UpdateNames(folder.dirID, UpdateFlag());
    return InsertEntryRow(target, folder.dirID, name);
}

// Finds the folder that an insertion at row goes into and sets row to that folder's row. A folder
// row stands for itself and a file row for the folder around it.
UInt32 CISOBuilderManager::TargetFolder(long& row) {
    if (row < 0) {
        tISOManagerNode top;
        GetDescentNode(top, Depth());
        // Inside a descended folder the row stays negative, because the folder being shown has no
        // row of its own.
        if (top.dirID != 0) return top.dirID;
        row = 0; // above the root: the volume row
        return fBuilder->GetRoot()->GetID();
    }
    tISOManagerNode node = RowOf(row);
    if (node.index == 0) return node.dirID;
    row = FindParentNode(row);
    return node.dirID;
}

void CISOBuilderManager::NewContainerNode(long& row) {
    if (!fBuilder->GetRoot()) {
        // On an empty disc the request creates the volume itself, which becomes row 0; no folder
        // is added inside it.
        UInt32 root = 0;
        if (fBuilder->AddDirectory(0, fDefaultVolumeName, nullptr, &root) != noErr) return;
        row = 0;
        InsertRootNode(0);
        return;
    }
    long parent = row;
    UInt32 dir = TargetFolder(parent);
    TCFString name = fNewFolderName;
    // The first clash gets 2 with long names and 1 with ISO names. The space is only added below
    // 10, so 9 and 10 give names of equal length.
    long counter = LongNames() ? 1 : 0;
    tISO9660Node info{};
    while (fBuilder->GetNodeInfo(dir, name, info) == noErr) {
        ++counter;
        name = fNewFolderName + TCFString(counter < 10 ? " " : "") + TCFString::Int(counter);
    }
    UInt32 newDir = 0;
    if (fBuilder->AddDirectory(dir, name, nullptr, &newDir) != noErr) return;
    // Sorting and renaming can move entries, so the position is looked up only after both.
    fBuilder->SortByMacNames(dir, false);
    if (fBuilder->GetNaming() != CISOBuilder::kNamingMac) fBuilder->UpdateNames(dir, false);
    if (fBuilder->GetNodeInfo(dir, name, info) != noErr || info.subdirectoryID == 0) throw LException(paramErr);

    row = FindNthSubnode(parent, info.index);
    if (row < 0 || !LongNames()) {
        // ISO names may have renamed the siblings: the whole list is read again.
        RefreshHierarchy(0);
        // Earlier row numbers mean nothing after the reread, so the folder is found by its
        // directory ID.
        row = GetNodeFromDirectoryID(info.subdirectoryID);
        return;
    }
    row = InsertEntryRow(parent, dir, name);
}

// ---- adding items of the disk

void CISOBuilderManager::DoAddFSSpec(const TFSSpec& spec, long& row) {
    if (!fBuilder->GetRoot()) {
        AddToEmptyDisc(spec, row);
        return;
    }
    long parent = row;
    UInt32 dir = TargetFolder(parent);
    TCFString itemName = spec.GetName();
    // The user has agreed to replace an entry of the same name; its row, when
    // shown, goes with it.
    tISO9660Node old{};
    // A folder's row is sought by ID, a file's by its position under an open parent. A shown entry
    // goes through RemoveNode so that its siblings are renumbered; one that is not shown leaves
    // only the builder.
    if (fBuilder->GetNodeInfo(dir, itemName, old) == noErr) {
        long oldRow = old.subdirectoryID ? GetNodeFromDirectoryID(old.subdirectoryID) : -1;
        if (oldRow < 0 && parent >= 0 && IsOpen(parent)) oldRow = FindNthSubnode(parent, old.index);
        if (oldRow >= 0 && oldRow < CountNodes())
            RemoveNode(oldRow);
        else
            fBuilder->Remove(dir, itemName);
    }
    if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
    TFSSpecList unresolved;
    TCFString added;
    OSErr err = fBuilder->AddHFSNode(dir, spec, nullptr, true, &unresolved, &added);
    // A refused item beeps instead of throwing, row keeps the value passed in, and aliases that
    // could not be resolved are still reported.
    if (err != noErr) {
        SysBeep(1);
    } else {
        fBuilder->UpdateNames(dir, UpdateFlag());
        // The builder reports the name it used, which may differ from the item's; the item's own
        // name serves when none is reported.
        row = InsertEntryRow(parent, dir, added.IsEmpty() ? itemName : added);
    }
    UAliases::ReportUnresolvableAliases(unresolved);
}

void CISOBuilderManager::AddToEmptyDisc(const TFSSpec& spec, long& row) {
    FSRef ref = spec.GetFSRef();
    Boolean isFolder = false, wasAliased = false;
    FailOSErr(FSResolveAliasFile(&ref, true, &isFolder, &wasAliased));
    // A folder may become the root itself. A bundle, or an alias while the resolving option is 0,
    // is treated as a file and so needs a volume around it.
    bool folder = isFolder && !(wasAliased && fBuilder->GetResolveAliasOption() == 0) && !TFSSpec(ref).IsBundle();
    bool ownVolume = !folder || UEvents::ControlKeyIsDown();
    UInt32 root = 0;
    // Otherwise root stays 0 and the dropped folder is added at the top, becoming the volume.
    // Holding Control puts a folder inside a new volume as well.
    if (ownVolume) FailOSErr(fBuilder->AddDirectory(0, fDefaultVolumeName, nullptr, &root));
    if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
    TFSSpecList unresolved;
    TCFString added;
    OSErr err = fBuilder->AddHFSNode(root, spec, nullptr, true, &unresolved, &added);
    if (err == noErr) fBuilder->UpdateNames(fBuilder->GetRoot()->GetID(), UpdateFlag());
    else SysBeep(1);
    // An empty volume made for a refused item still shows.
    if (fBuilder->GetRoot() && CountNodes() == 0) {
        InsertRootNode(0);
        OpenNode(0, false);
        // Inside a new volume the item is the first entry, at row 1. A folder that became the root
        // is row 0, as is the empty volume left after a refusal.
        row = err != noErr ? 0 : ownVolume ? 1 : 0;
    }
    UAliases::ReportUnresolvableAliases(unresolved);
}

long CISOBuilderManager::PreflightInsertion(std::vector<TFSSpec>& files, long target) {
    // Aliases are replaced by their targets before the base class looks at the list. Entries that
    // cannot be resolved stay unchanged.
    if (fBuilder->GetResolveAliasOption() == 1)
        for (TFSSpec& file : files) {
            FSRef ref;
            if (!file.GetFSRef(ref)) continue;
            Boolean isFolder = false, wasAliased = false;
            if (FSResolveAliasFile(&ref, true, &isFolder, &wasAliased) == noErr && wasAliased) file = TFSSpec(ref);
        }
    return FileListManager::PreflightInsertion(files, target);
}

bool CISOBuilderManager::GetResolveAliasOption() { return fBuilder->GetResolveAliasOption() != 0; }
void CISOBuilderManager::SetResolveAliasOption(bool resolve) { fBuilder->SetResolveAliasOption(resolve); }

// For a file row this is the ID of the folder holding it.
UInt32 CISOBuilderManager::GetDirectoryID(long row) { return RowOf(row).dirID; }

long CISOBuilderManager::GetNodeFromDirectoryID(UInt32 dirID) {
    for (long r = 0; r < CountNodes(); ++r) {
        tISOManagerNode node = RowOf(r);
        // The index test matters because file rows carry their folder's ID as well.
        if (node.index == 0 && node.dirID == dirID) return r;
    }
    return -1;
}

// ---- the builder's answers for a row

Int64 CISOBuilderManager::GetNodeSize(long row) {
    tISOManagerNode node = RowOf(row);
    if (node.dirID == 0) return 0;
    if (node.index == 0) {
        if (row == 0) return Int64(fBuilder->GetNumSectors()) * kSectorBytes;
        tISOTreeInfo info{};
        fBuilder->GetInfo(info, node.dirID);
        // Folder sizes are already counted in sectors, so no rounding is needed.
        return Int64(info.directorySectors + info.fileSectors) * kSectorBytes;
    }
    tISO9660Node info{};
    if (fBuilder->GetNodeInfo(node.dirID, node.index, info) != noErr) return 0;
    Int64 size = WholeSectors(info.dataLength);
    // Each fork is rounded up separately: one byte in both takes 4096 bytes with the Apple
    // extensions and 2048 without.
    if (fBuilder->GetUseAppleExtensions()) size += WholeSectors(info.resourceLength);
    return size;
}

bool CISOBuilderManager::IsCommonData(long row) {
    tISOManagerNode node = RowOf(row);
    // Only files have this property. Folders and the level above the root answer false, as the
    // queries below answer 0 or false.
    return node.dirID != 0 && node.index != 0 && fBuilder->IsCommonData(node.dirID, node.index);
}

short CISOBuilderManager::GetSessionState(long row) {
    tISOManagerNode node = RowOf(row);
    return node.dirID != 0 && node.index != 0 ? fBuilder->GetSessionState(node.dirID, node.index) : 0;
}

bool CISOBuilderManager::IsRTF(long row, unsigned char* mixedForm) {
    tISOManagerNode node = RowOf(row);
    return node.dirID != 0 && node.index != 0 && fBuilder->IsRTF(node.dirID, node.index, mixedForm);
}

OSErr CISOBuilderManager::SetIsRTF(long row, unsigned char isRTF, unsigned char mixedForm) {
    tISOManagerNode node = RowOf(row);
    // Where IsRTF quietly answers false for a folder, trying to set the value reports an error.
    if (node.dirID == 0 || node.index == 0) return paramErr;
    return fBuilder->SetIsRTF(node.dirID, node.index, isRTF, mixedForm);
}

bool CISOBuilderManager::GetNodeFSSpec(long row, TFSSpec& spec) {
    tISOManagerNode node = RowOf(row);
    if (node.dirID == 0) return false;
    tISO9660Node info{};
    if (fBuilder->GetNodeInfo(node.dirID, node.index, info) != noErr) return false;
    // The file reference is used only when the entry's flags say it has one; on every false return
    // spec is left untouched.
    if (!(info.flags & kISO9660FileReference)) return false;
    spec = TFSSpec(info.fileRef);
    return true;
}
