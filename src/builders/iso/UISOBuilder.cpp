/*
 * Appends text listings of an ISO tree or a layout to a memory handle, one line per item, ended by
 * a carriage return. SetFlags turns the builder's naming into switches, VolumeLine and EntryLine
 * build a line in the shared tExportParams and tell whether it is marked, and OutString appends
 * it. The full listing writes each entry; the changed-names listing keeps marked ones and the
 * folders leading to them. ReportBadJolietNames shows the count of bad names and can save that
 * second listing to a file.
 */
#include "src/builders/iso/UISOBuilder.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/builders/names/JolietNames.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/navigation/UNavigation.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char kReturn = '\r';
constexpr long kMaxJolietVolumeName = 16;

// The alert about names that are not valid Joliet names (^0 their count);
// its item 2 saves the list.
constexpr short kBadJolietNamesAlert = 531;
constexpr short kSaveListItem = 2;
// The save dialog's prompt and default name.
constexpr short kNoteStrings = 202;
constexpr short kSaveListPrompt = 49, kSaveListName = 50;
constexpr OSType kTextCreator = 'R*ch', kTextType = 'TEXT';

// Appends bytes to a length-prefixed line, cut at 255.
void Append(unsigned char* line, const unsigned char* bytes, long count) {
    // Byte 0 is the length. With 250 bytes in the line and 10 to add, room is 5 and five are
    // copied; a full line takes nothing.
    long room = 255 - line[0];
    count = std::min(count, room);
    if (count <= 0) return;
    std::memcpy(line + 1 + line[0], bytes, size_t(count));
    line[0] = UInt8(line[0] + count);
}

void Append(unsigned char* line, const char* text) {
    Append(line, reinterpret_cast<const unsigned char*>(text), long(std::strlen(text)));
}

void Append(unsigned char* line, const TCFString& text) {
    Str255 bytes = {0};
    text.PString(bytes, 255);
    Append(line, bytes + 1, bytes[0]);
}

void SetFlags(tExportParams& params, CISOBuilder& builder, char** text) {
    unsigned char naming = builder.GetNaming();
    params.builder = &builder;
    params.text = text;
    // ownNames and compareNames are never both true, which EntryLine relies on: it fills isoName
    // just when ownNames is false and compares it when compareNames is true. Joliet lists own
    // names and checks them.
    params.ownNames = naming == CISOBuilder::kNamingMac || naming == CISOBuilder::kNamingJoliet;
    params.compareNames = naming == CISOBuilder::kNamingISO || naming == CISOBuilder::kNamingRelaxed;
    params.checkJoliet = naming == CISOBuilder::kNamingJoliet;
}

bool IsValidJoliet(const TCFString& name) { return IsJolietName(name, nullptr); }

// The volume's line; gives whether it carries a marker. changedOnly adds the
// Joliet limit of the volume name's length.
bool VolumeLine(tExportParams& params, bool changedOnly) {
    CISOBuilder& builder = *params.builder;
    TCFString volume = builder.GetVolumeName();
    TCFString own;
    // Index 0 asks for the root's own name, to set against the volume's name.
    builder.GetName(builder.GetRoot()->GetID(), 0, own);
    params.line[0] = 0;
    Append(params.line, volume);
    bool marked = false;
    if (params.compareNames && !EqualISOName(volume, own)) {
        Append(params.line, " <- ");
        Append(params.line, own);
        marked = true;
    }
    // A volume name of 17 valid characters is marked in the changed-names listing but not in the
    // full one.
    if (params.checkJoliet &&
        (!IsValidJoliet(volume) || (changedOnly && volume.Length() > kMaxJolietVolumeName))) {
        Append(params.line, " !!!");
        marked = true;
    }
    return marked;
}

// The line of one entry; gives whether it carries a marker.
bool EntryLine(UInt32 dirID, long index, long level, tExportParams& params) {
    CISOBuilder& builder = *params.builder;
    // The callers read the subdirectory ID from params.node after this call, so the node is filled
    // whatever the naming. A failed lookup raises and ends the listing.
    FailOSErr(builder.GetNodeInfo(dirID, index, params.node));
    TCFString own;
    FailOSErr(builder.GetName(dirID, index, own));
    params.line[0] = 0;
    AddTabs(params.line, short(level));
    bool marked = false;
    if (params.ownNames) {
        Append(params.line, own);
    } else {
        FailOSErr(builder.GetISOName(dirID, index, params.isoName));
        Append(params.line, params.isoName + 1, params.isoName[0]);
    }
    if (params.compareNames && !EqualISOName(TCFString(params.isoName), own)) {
        // The line then reads like "README.TXT <- Read me.txt": the ISO name first, then the
        // tree's.
        Append(params.line, " <- ");
        Append(params.line, own);
        marked = true;
    }
    if (params.checkJoliet && !IsValidJoliet(own)) {
        Append(params.line, " !!!");
        marked = true;
    }
    return marked;
}

long EntryCount(CISOBuilder& builder, UInt32 dirID) {
    CISODir* dir = builder.FindDir(dirID, true);
    // A directory that is not found counts as empty, so the loops over its entries do nothing.
    return dir ? dir->GetNumItems() : 0;
}

long DirectoryLevel(CISOBuilder& builder, UInt32 dirID) {
    CISODir* dir = builder.FindDir(dirID, true);
    return dir ? dir->GetLevel(0) : 0;
}

} // namespace

void AddTabs(unsigned char* line, short count) {
    for (short i = 0; i < count; ++i) Append(line, "\t");
}

void ReplaceCarriageReturns(unsigned char* line) {
    // A carriage return ends a line of the listing, so one inside a name would split it in two.
    for (int i = 1; i <= line[0]; ++i)
        if (line[i] == kReturn) line[i] = ' ';
}

void OutString(char** text, unsigned char* line) {
    ReplaceCarriageReturns(line);
    long size = GetHandleSize(text);
    SetHandleSize(text, size + line[0] + 1);
    FailMemError();
    // Resizing may move the block, so *text is read after it. With 10 bytes there and a line of 5,
    // the block grows to 16 and the return lands at offset 15.
    std::memcpy(*text + size, line + 1, line[0]);
    (*text)[size + line[0]] = char(kReturn);
}

void UISOBuilder::ExportText(char** text, CISOBuilder& builder) {
    if (!builder.GetRoot()) return;
    tExportParams params = {};
    SetFlags(params, builder, text);
    VolumeLine(params, false);
    OutString(text, params.line);
    ExportDirectory(builder.GetRoot()->GetID(), params);
}

long UISOBuilder::ExportDirectory(UInt32 dirID, tExportParams& params) {
    CISOBuilder& builder = *params.builder;
    long level = DirectoryLevel(builder, dirID);
    long count = EntryCount(builder, dirID);
    for (long i = 1; i <= count; ++i) {
        // The node information is overwritten by the recursion.
        EntryLine(dirID, i, level, params);
        OutString(params.text, params.line);
        if (UInt32 sub = params.node.subdirectoryID) ExportDirectory(sub, params);
    }
    return level;
}

void UISOBuilder::ExportChangedNames(char** text, CISOBuilder& builder) {
    if (!builder.GetRoot()) return;
    tExportParams params = {};
    SetFlags(params, builder, text);
    // Text already in the handle is kept: the final cut goes back to this size, not to zero.
    long start = GetHandleSize(text);
    bool marked = VolumeLine(params, true);
    OutString(text, params.line);
    long changed = ExportDirectoryChangedNames(builder.GetRoot()->GetID(), params);
    if (!marked && changed == 0) SetHandleSize(text, start);
}

long UISOBuilder::ExportDirectoryChangedNames(UInt32 dirID, tExportParams& params) {
    CISOBuilder& builder = *params.builder;
    long level = DirectoryLevel(builder, dirID);
    long count = EntryCount(builder, dirID);
    long written = 0;
    for (long i = 1; i <= count; ++i) {
        bool marked = EntryLine(dirID, i, level, params);
        // Copied out before the recursion, which overwrites params.node and params.line.
        UInt32 sub = params.node.subdirectoryID;
        if (!sub) {
            if (marked) {
                OutString(params.text, params.line);
                ++written;
            }
            continue;
        }
        // A directory's line stays only when it or its subtree changed.
        long before = GetHandleSize(params.text);
        OutString(params.text, params.line);
        long below = ExportDirectoryChangedNames(sub, params);
        // With below at 0 the deeper calls have already cut their own lines, so just this
        // directory's line is left to remove.
        if (!marked && below == 0) {
            SetHandleSize(params.text, before);
            continue;
        }
        // An unmarked folder holding two marked files adds 3: the two files and its own line.
        written += below + 1;
    }
    return written;
}

long UISOBuilder::ExportLayout(char** text, CISOLayout& layout) {
    long count = layout.GetNumItems();
    for (long i = 1; i <= count; ++i) {
        UInt32 dirID = 0;
        long entry = 0;
        layout.GetNode(i, &dirID, &entry);
        // Padding has no path. The returned count still includes it, as it does files whose path
        // fails, so it can exceed the number of lines written.
        if (dirID == 0) continue;
        TCFString path;
        if (layout.GetBuilder()->GetFullPath(dirID, entry, path) != noErr) continue;
        Str255 line = {0};
        Append(line, path);
        OutString(text, line);
    }
    return count;
}

namespace {

// Replaces any file there with a new text file holding the listing.
void SaveText(Handle text, const TFSSpec& file) {
    if (file.Exists()) UFSSpec::Delete(file, true);
    UFSSpec::CreateFile(file, kTextCreator, kTextType);
    CBigFile out(file, false);
    out.Open(fsWrPerm);
    long size = GetHandleSize(text);
    // Write reads through *text, so the block must stay put until it returns; both ways out unlock
    // it.
    HLock(text);
    try {
        out.Write(*text, size, Int64(0));
        out.Close();
    } catch (...) {
        HUnlock(text);
        throw;
    }
    HUnlock(text);
}

} // namespace

short UISOBuilder::ReportBadJolietNames(CISOBuilder& builder) {
    if (builder.GetNaming() != CISOBuilder::kNamingJoliet) return 0;
    long bad;
    {
        // Lives in this inner block so that the busy cursor ends before the alert appears.
        StSpinCursor busy;
        bad = builder.GetBadNames(nullptr, 1);
    }
    if (bad == 0) return 0;
    UMessenger::ParamText(TCFString::Int(bad), TCFString(), TCFString(), TCFString());
    short answer = UMessenger::PresentAlert(kBadJolietNamesAlert, 0);
    // The caller gets 0 when there was nothing to report or the list was saved, otherwise the
    // alert's answer, also when the save dialog is cancelled.
    if (answer != kSaveListItem) return answer;

    TFSSpec file;
    bool replacing = false;
    if (!UNavigation::AskSaveFile(TCFString(kNoteStrings, kSaveListPrompt), TCFString(kNoteStrings, kSaveListName),
                                  kTextType, file, &replacing, 0))
        return answer;
    Handle text;
    {
        StAllocCanFail canFail;
        text = FailNIL(NewHandleCanFail(0));
    }
    // Building the listing or writing the file can raise; the handle belongs to this method, so it
    // is disposed of before the error goes on.
    try {
        ExportChangedNames(text, builder);
        SaveText(text, file);
    } catch (...) {
        DisposeHandle(text);
        throw;
    }
    DisposeHandle(text);
    return 0;
}
