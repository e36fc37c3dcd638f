/*
 * Runs a modal sheet on one node of the ISO builder's tree, addressed by a directory ID and an
 * index. RunInfoSheet builds the sheet, fills it through DisplayNode, repeats the dialog until
 * CheckName accepts the name or the user cancels, and then lets Commit write the changes.
 * DisplayNode has to come first: it loads fNode and fIsRoot, from which the icon, kind and size
 * texts and the decision to commit are taken. Builder calls that return an error status are mostly
 * passed to FailOSErr, which ends the run.
 */
#include "src/ui/iteminfo/CInfoSheet.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/UISOBuilderIcons.h"
#include "src/ui/iteminfo/CInfoIconView.h"

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr UInt16 kInvisibleFinderFlag = 0x4000;
// The flags follow the four-byte file type and four-byte creator in the Finder info.
constexpr long kFinderFlagsOffset = 8;
constexpr long kFileTypeOffset = 0;
constexpr long kSectorBytes = 2048;
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TCFString Item(short index) { return TCFString(CInfoSheet::kStringsID, index); }

// Bytes below 10 KB, as every size of the sheet.
TCFString SmartBytes(Int64 bytes) { return BytesToSmartMBString(bytes, true); }

// The sheet is deleted on every way out of the run.
struct SheetDeleter {
    void operator()(CInfoSheet* sheet) const { delete sheet; }
};

} // namespace

CInfoSheet::~CInfoSheet() {
    if (fIconRef) ReleaseIconRef(fIconRef);
}

bool CInfoSheet::RunInfoSheet(CWindow* parent, CISOBuilder* builder, unsigned long directory, long& index) {
    StAllocCanFail canFail;
    // Only refreshes what the builder knows of the source; the sheet shows
    // whatever it finds.
    builder->Verify(UInt32(directory), index);

    std::unique_ptr<CInfoSheet, SheetDeleter> sheet(new CInfoSheet);
    sheet->IInfoSheet(gApplication);
    if (parent) sheet->GetWindow()->SetSheetWindowParent(parent);
    sheet->DisplayNode(builder, directory, index);

    bool confirmed = false;
    // A refused name brings the same sheet back with the user's text still in it. Any command but
    // OK ends the loop with confirmed false, and nothing is committed.
    while (!confirmed && sheet->DoModalDialog(kOKCommand) == kOKCommand) {
        TCFString name;
        confirmed = sheet->CheckName(builder, directory, index, name);
    }
    // Confirming the root still returns true, but Commit is skipped, so its flag and index stay
    // untouched.
    if (confirmed && !sheet->IsRoot()) sheet->Commit(builder, directory, index);
    return confirmed;
}

void CInfoSheet::IInfoSheet(CDirectorOwner* owner) {
    CInfoIconView::Register();
    INibDialogDirector(TCFString("KavorMain"), TCFString("DataInfo"), owner);
    CNibDialog* dialog = GetNibDialog();
    // The views are looked up once and kept, so this must run before DisplayNode or CheckName uses
    // them.
    fName = dialog->FindHIViewByID('Name', 0, true);
    fKind = dialog->FindHIViewByID('Kind', 0, true);
    fSize = dialog->FindHIViewByID('Size', 0, true);
    fWhere = dialog->FindHIViewByID('Wher', 0, true);
    fCreated = dialog->FindHIViewByID('Crea', 0, true);
    fModified = dialog->FindHIViewByID('Modi', 0, true);
    fInvisible = dialog->FindHIViewByID('Invi', 0, true);
    fIcon = dialog->FindHIViewByID('Icon', 0, true);
    dialog->SetDefaultHIButton('ok  ', 0);
    dialog->SetCancelHIButton('not!', 0);
}

void CInfoSheet::DisplayNode(CISOBuilder* builder, unsigned long directory, long index) {
    FailOSErr(builder->GetNodeInfo(UInt32(directory), index, fNode));
    UInt32 root = builder->GetRoot() ? builder->GetRoot()->GetID() : 0;
    // The root can be addressed by 0 or by its own ID, both with index 0. A root reached as an
    // entry of some directory doesn't count.
    fIsRoot = index == 0 && (directory == 0 || directory == root);

    DisplayIcon(builder, directory, index);
    TCFString name;
    FailOSErr(builder->GetName(UInt32(directory), index, name));
    fName.SetEditText(name);
    fKind.SetStaticText(KindText(builder));
    fSize.SetStaticText(SizeText(builder, directory, index));
    // A node without the file reference flag has no source path to show and gets a dash.
    fWhere.SetStaticText((fNode.flags & kISO9660FileReference)
                             ? TFSSpec(fNode.fileRef).GetFullPath(kCFURLPOSIXPathStyle)
                             : TCFString("-"));
    fModified.SetStaticText(FormatTimeString(long(fNode.modificationDate)));
    fCreated.SetStaticText(FormatTimeString(long(fNode.creationDate)));
    // Finder info is stored big-endian, so the flags are read bytewise and not as a native 16-bit
    // value.
    fInvisible.SetValue((ReadBE16(fNode.finderInfo + kFinderFlagsOffset) & kInvisibleFinderFlag) ? 1 : 0);
    fInvisible.SetVisible(!fIsRoot);
}

bool CInfoSheet::CheckName(CISOBuilder* builder, unsigned long directory, long index, TCFString& name) {
    name = fName.GetEditText();
    return builder->CheckName(UInt32(directory), index, name);
}

void CInfoSheet::DisplayIcon(CISOBuilder* builder, unsigned long directory, long index) {
    // The icons know a folder as the directory itself, not as an entry of
    // its parent.
    if (fNode.subdirectoryID != 0) {
        directory = fNode.subdirectoryID;
        index = 0;
    }
    ControlButtonContentInfo content{};
    // Filling the sheet a second time would leak the earlier reference without this. The new one
    // stays in fIconRef until the destructor, because the icon view only borrows it.
    if (fIconRef) ReleaseIconRef(fIconRef);
    fIconRef = UISOBuilderIcons::GetNodeIconRef(builder, UInt32(directory), index, nullptr, nullptr, nullptr);
    if (fIconRef) {
        content.contentType = kControlContentIconRef;
        content.u.iconRef = fIconRef;
    } else {
        content.contentType = kControlContentIconSuiteHandle;
        content.u.iconSuite = UISOBuilderIcons::GetNodeIcon(builder, UInt32(directory), index, nullptr);
    }
    fIcon.SetControlButtonContentInfo(content);
}

TCFString CInfoSheet::KindText(CISOBuilder* builder) const {
    if (fIsRoot) return Item(kVolumeKindItem);
    // The builder's naming mode decides the word: folder under Mac naming, directory otherwise.
    if (fNode.subdirectoryID != 0)
        return Item(builder->GetNaming() == CISOBuilder::kNamingMac ? kFolderKindItem : kDirectoryKindItem);
    // Either sign is enough: the node's executable flag, or 'APPL' in the first four bytes of the
    // Finder info.
    bool application = (fNode.flags & kISO9660Executable) || ReadBE32(fNode.finderInfo + kFileTypeOffset) == 'APPL';
    return Item(application ? kApplicationKindItem : kDocumentKindItem);
}

TCFString CInfoSheet::SizeText(CISOBuilder* builder, unsigned long directory, long index) const {
    // A file's size is the sum of both forks, added in 64 bits so that two large forks don't
    // overflow.
    if (fNode.subdirectoryID == 0) return SmartBytes(fNode.dataLength + Int64(fNode.resourceLength));
    tISOTreeInfo summary{};
    // With index 0 the directory argument is the one to sum up; otherwise it is the subdirectory
    // the entry stands for.
    FailOSErr(builder->GetInfo(summary, index == 0 ? UInt32(directory) : fNode.subdirectoryID));
    // The volume shows the builder's total sector count in place of its files' sum, while the file
    // and folder counts stay those of GetInfo.
    if (fIsRoot) summary.fileSectors = builder->GetNumSectors();
    return FormatDirectoryInfo(summary, builder->GetNaming() == CISOBuilder::kNamingMac);
}

void CInfoSheet::Commit(CISOBuilder* builder, unsigned long directory, long& index) {
    // The flag is stored while the index still points at the item; updating the names can move it
    // to another place in its directory.
    FailOSErr(builder->SetIsInvisible(UInt32(directory), index, fInvisible.GetValue() ? 1 : 0));
    UInt32 parent = UInt32(directory);
    // Index 0 means the directory itself, whose name is an entry of its parent, so the parent's
    // names are the ones to update. Without a parent, 0 is passed.
    if (index == 0) {
        CISODir* above = builder->GetParent(UInt32(directory));
        parent = above ? above->GetID() : 0;
    }
    builder->UpdateNames(parent, false);
    if (index == 0) return;
    tISO9660Node moved{};
    // The item is found again by the text in the name field. If that lookup fails, index keeps its
    // old value.
    if (builder->GetNodeInfo(UInt32(directory), fName.GetEditText(), moved) == noErr) index = moved.index;
}

TCFString CInfoSheet::FormatFileCount(tISOTreeInfo& summary, bool macNames) {
    // The singular is for exactly 1; a count of 0 takes the plural, as in 0 files.
    short files = summary.files == 1 ? kOneFileItem : kFilesItem;
    short folders = macNames ? (summary.directories == 1 ? kOneFolderItem : kFoldersItem)
                             : (summary.directories == 1 ? kOneDirectoryItem : kDirectoriesItem);
    // The sentence is joined first and the numbers plugged in last: files as the first parameter,
    // folders as the second.
    TCFString text = Item(files) + TCFString(" ") + Item(kAndItem) + TCFString(" ") + Item(folders);
    return text.PlugParams(TCFString::Int(summary.files), TCFString::Int(summary.directories));
}

TCFString CInfoSheet::FormatDirectorySize(tISOTreeInfo& summary) {
    TCFString text = SmartBytes(Int64(summary.fileSectors) * kSectorBytes);
    // Sectors of separate data are added as a second size, 5 of them being 10,240 bytes. The size
    // is the text's second parameter, so the first is passed empty.
    if (summary.commonDataSectors > 0)
        text += Item(kSeparateDataItem).PlugParams(TCFString(), SmartBytes(Int64(summary.commonDataSectors) * kSectorBytes));
    return text;
}

TCFString CInfoSheet::FormatDirectoryInfo(tISOTreeInfo& summary, bool macNames) {
    return FormatDirectorySize(summary) + TCFString(", ") + FormatFileCount(summary, macNames);
}

// The value goes through UInt32 so that dates past 2^31 seconds, from 1972 on, don't turn
// negative. Taking off the epoch offset moves the count from 1904 to 1970, so 0 gives "Fri, Jan 1,
// 1904, 12:00 AM" and not an empty text.
TCFString FormatTimeString(long seconds) {
    // The system's dates are local times already: broken down as they stand.
    std::time_t time = std::time_t(UInt32(seconds)) - std::time_t(kMacEpochOffset);
    std::tm parts{};
    gmtime_r(&time, &parts);
    // Hours 0 and 12 both show as 12 and 13 shows as 1; the AM or PM below is taken from the full
    // hour, so 0:05 reads 12:05 AM.
    int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %d, %d, %d:%02d %s", kDays[parts.tm_wday], kMonths[parts.tm_mon],
                  parts.tm_mday, parts.tm_year + 1900, hour, parts.tm_min, parts.tm_hour < 12 ? "AM" : "PM");
    return TCFString(text);
}
