/*
 * Locates the converted-items folder, hands out names inside it and empties it by the user's rule.
 * The lookup keeps its answer in sRCI, and item specs and cleaning all go through that lookup;
 * Change replaces both the remembered folder and the preference. Cleaning first collects a list of
 * items and only then deletes, so no folder is altered while it is being listed.
 */
#include "src/assets/UKavorConvertedItems.h"

#include "base/MacErrors.h"
#include "corefoundation/CFDate.h"
#include "carbon/processes/ProcessInformation.h"
#include "carbon/processes/ProcessList.h"
#include "files/folders/Folders.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/navigation/UNavigation.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Means something only while sRCIInited is true. Even then the lookup checks that the folder still
// exists, so one removed during the run is looked for again.
TFSSpec sRCI;
bool sRCIInited = false;

// What the program itself makes there; anything else is the user's.
constexpr std::array<const char*, 9> kSafeSuffixes{".m1v", ".m2v", ".m1a", ".m2a", ".jpg",
                                                   ".tmp", ".aif", ".kavor", ".dv"};
constexpr unsigned long kChooseFolderFlags = 0x10A5;
constexpr long kOneDay = 86400;
constexpr long kOneWeek = 604800;
// From 1904, where file dates count, to 2001, where CF time counts.
constexpr double kSecondsFrom1904To2001 = 3061152000.0;

std::string Text(const TCFString& text) {
    char buffer[1024] = {};
    text.UTF8(sizeof buffer, buffer);
    return buffer;
}

// Compares bytes, so case counts: "clip.TMP" does not end in ".tmp". The size test must come
// first, because the subtraction would wrap for a name shorter than the suffix.
bool EndsWith(const TCFString& name, const char* suffix) {
    const std::string text = Text(name);
    const std::string end(suffix);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsTemporary(const TFSSpec& item) {
    return EndsWith(item.GetName(), ".tmp");
}

// Folders are never held back here. What protects a user's file inside one is that the file itself
// is dropped from the list, which leaves its folder non-empty.
bool IsNotSafeToDelete(const TFSSpec& item) {
    if (item.IsFolder()) return false;
    return std::none_of(kSafeSuffixes.begin(), kSafeSuffixes.end(),
                        [&](const char* suffix) { return EndsWith(item.GetName(), suffix); });
}

// Whole seconds since 1904.
UInt64 Seconds(const UTCDateTime& date) {
    // The high part must be widened before the shift, since shifting a narrower integer by 32 bits
    // is undefined. A high part of 1 stands for 4294967296 seconds.
    return (UInt64(date.highSeconds) << 32) | date.lowSeconds;
}

// CF time 0 gives 3061152000. Fractions are dropped, and a clock set before 1904 gives 0, because
// a negative double must not be converted to an unsigned integer.
UInt64 Now() {
    const double now = CFAbsoluteTimeGetCurrent() + kSecondsFrom1904To2001;
    return now > 0 ? UInt64(now) : 0;
}

// Temporaries, and items modified before limit, depth folders down.
void CollectOld(const TFSSpec& folder, long depth, UInt64 limit, std::vector<TFSSpec>& found) {
    // Depth 0 looks at the folder's own items, depth 1 also at those of its subfolders. A folder
    // that cannot be listed adds nothing and does not stop the rest.
    std::vector<TFSSpec> items;
    if (UFSSpec::GetFolderContents(folder, items, false) != noErr) return;
    for (const TFSSpec& item : items) {
        // The comparison is strict, so an item modified in the very second of the limit stays.
        if (IsTemporary(item) || Seconds(item.GetModificationDate()) < limit) found.push_back(item);
        // A folder is searched whatever its own date, since a recent folder can hold old files.
        if (depth > 0 && item.IsFolder()) CollectOld(item, depth - 1, limit, found);
    }
}

// A temporary folder goes with everything in it, whatever the names.
void CollectTemporaries(const TFSSpec& folder, std::vector<TFSSpec>& found) {
    // Looks for temporary names only at the top level of the folder; a ".tmp" file inside an
    // ordinary subfolder is left to CollectOld.
    std::vector<TFSSpec> items;
    if (UFSSpec::GetFolderContents(folder, items, false) != noErr) return;
    for (const TFSSpec& item : items) {
        if (!IsTemporary(item)) continue;
        found.push_back(item);
        // One second past now lets the strict comparison also take items modified within the
        // current second. The depth of 1000 stands in for no limit.
        if (item.IsFolder()) CollectOld(item, 1000, Now() + 1, found);
    }
}

// Counts the slashes of the POSIX path: "/a/b" gives 2 and "/a/b/c" gives 3, so a folder always
// counts deeper than the one that holds it.
long FolderDepth(const TFSSpec& item) {
    const std::string path = Text(item.GetFullPath(kCFURLPOSIXPathStyle));
    return long(std::count(path.begin(), path.end(), '/'));
}

// A cleaning goes on past what it cannot remove.
void DeleteQuietly(const TFSSpec& item) {
    try {
        UFSSpec::Delete(item, false);
    } catch (const LException&) {
    }
}

TCFString FolderName() {
    return TCFString(UKavorConvertedItems::kStringsID, UKavorConvertedItems::kFolderNameItem);
}

// The folder of that name in parent, made when missing; a file of the name
// is stepped around.
TFSSpec MakeFolderIn(const TFSSpec& parent, const TCFString& name) {
    // The parent must already exist, otherwise this throws fnfErr. The folder returned may bear
    // another name than the one asked for, so callers must use the result and not build the path
    // again.
    FSRef parentRef;
    if (!parent.GetFSRef(parentRef)) LException::Throw(fnfErr);
    TFSSpec folder(parentRef, name);
    if (folder.Exists() && folder.IsFolder()) return folder;
    if (folder.Exists()) folder = UFSSpec::MakeUniqueName(folder);
    UFSSpec::CreateFolder(folder);
    return folder;
}

// A folder the user picked, proved writable by making and removing a file.
void ProveWritable(const TFSSpec& folder) {
    FSRef folderRef;
    if (!folder.GetFSRef(folderRef)) LException::Throw(fnfErr);
    // The ".tmp" ending matters: if the probe is created but cannot be removed, the next cleaning
    // takes it as a temporary.
    TFSSpec probe = UFSSpec::MakeUniqueName(TFSSpec(folderRef, TCFString("dummy.tmp")));
    UFSSpec::CreateFile(probe, 0, 0);
    UFSSpec::Delete(probe, false);
}

TFSSpec UseFolderPicked(const TFSSpec& picked) {
    if (picked.GetName() == FolderName()) {
        ProveWritable(picked);
        return picked;
    }
    return MakeFolderIn(picked, FolderName());
}

} // namespace

// The boot volume's root is the system's, not the user's: there the
// Documents folder is the only place, and without it there is none.
TFSSpec UKavorConvertedItems::GetDefaultConvertedItemsFolder(short volume) {
    TFSSpec parent;
    // Both 0 and kOnSystemDisk select the Documents folder. Any other number is used as a volume
    // reference, with that volume's root as the parent.
    if (volume == 0 || volume == kOnSystemDisk) {
        short foundVolume = 0;
        long foundFolder = 0;
        FailOSErr(FindFolder(kOnAppropriateDisk, kDocumentsFolderType, kCreateFolder, &foundVolume, &foundFolder));
        parent = TFSSpec(foundVolume, (unsigned long)foundFolder);
    } else {
        parent = TFSSpec(volume, fsRtDirID);
    }
    return MakeFolderIn(parent, FolderName());
}

TFSSpec UKavorConvertedItems::GetConvertedItemsFolder(short /*volume*/) {
    // The volume is ignored; there is one folder for the whole run.
    if (sRCIInited && sRCI.Exists()) return sRCI;
    TFSSpec folder;
    // Without a preference the default is used but not stored. A preferred folder in the Trash is
    // replaced in the preferences too, and a missing one is created where it was. If any of this
    // throws, the default serves for this run and the catch leaves the preference alone, so a
    // later run can try it again.
    try {
        if (!gPrefs->GetConvertedItemsFolder(folder, 0)) {
            folder = GetDefaultConvertedItemsFolder(0);
        } else if (UFSSpec::ItemIsInTrash(folder)) {
            folder = GetDefaultConvertedItemsFolder(0);
            gPrefs->SetConvertedItemsFolder(folder);
        } else if (!folder.Exists()) {
            UFSSpec::CreateFolder(folder);
        }
    } catch (const LException&) {
        folder = GetDefaultConvertedItemsFolder(0);
    }
    // Reached only with a folder in hand: when the default fails as well, the exception leaves
    // before anything is remembered.
    sRCI = folder;
    sRCIInited = true;
    return sRCI;
}

bool UKavorConvertedItems::GetConvertedItemsFolder(TFSSpec& folder) {
    try {
        folder = GetConvertedItemsFolder(short(0));
        return true;
    } catch (const LException&) {
        return false;
    }
}

// Asking for a name can create the folder on disk, and throws when no folder can be had. The
// folder's node ID serves as the parent directory of the new spec.
TFSSpec UKavorConvertedItems::GetItemSpec(const TCFString& name, short /*volume*/) {
    const TFSSpec folder = GetConvertedItemsFolder(short(0));
    return TFSSpec(folder.GetVolume(), folder.GetNodeID(), name);
}

TFSSpec UKavorConvertedItems::GetUniqueItemSpec(const TCFString& name, short volume) {
    return UFSSpec::MakeUniqueName(GetItemSpec(name, volume));
}

void UKavorConvertedItems::Change() {
    // Asks again only after afpAccessDenied, once the user has seen the note; cancelling ends the
    // loop and any other error goes to the caller.
    for (;;) {
        TFSSpec picked;
        long pickedID = 0;
        if (!UNavigation::AskChooseFolder(picked, pickedID, kChooseFolderFlags, nullptr)) return;
        try {
            // Must succeed before sRCI changes, so that a folder that is refused leaves the former
            // one in use.
            TFSSpec folder = UseFolderPicked(picked);
            sRCI = folder;
            sRCIInited = true;
            gPrefs->SetConvertedItemsFolder(folder);
            return;
        } catch (const LException& e) {
            if (e.GetErrorCode() != afpAccessDenied) throw;
            TCFString note = TCFString(kStringsID, kNotWritableItem).PlugParams(picked.GetDisplayName(),
                                                                                 TCFString(""));
            ErrorAlert(afpAccessDenied, &note);
        }
    }
}

void UKavorConvertedItems::RemoveAllTempFilesAndFolders() {
    std::vector<TFSSpec> found;
    CollectTemporaries(GetConvertedItemsFolder(short(0)), found);
    DeleteListOfFileSpecs(found);
}

bool AnotherKavorIsRunning() {
    constexpr OSType kApplication = 'APPL', kSignature = 'ZAv3';
    int copies = 0;
    // kNoProcess starts the walk at the head of the process list. This program is in the list as
    // well, which is why it takes two matches to mean another copy.
    ProcessSerialNumber psn{0, kNoProcess};
    while (copies < 2 && GetNextProcess(&psn) == noErr) {
        ProcessInfoRec info{};
        info.processInfoLength = sizeof info;
        if (GetProcessInformation(&psn, &info) != noErr) continue;
        if (info.processType == kApplication && info.processSignature == kSignature) ++copies;
    }
    return copies >= 2;
}

void UKavorConvertedItems::CleanConvertedItemsFolder(long occasion) {
    if (AnotherKavorIsRunning()) return;
    RemoveAllTempFilesAndFolders();
    // Rule 5 stops here with only the temporaries removed, and rule 2 does so after a write. Rules
    // 3 and 4 spare the last day or week; otherwise everything older than this second is a
    // candidate. kNow overrides the rule.
    const short rule = gPrefs->GetConvertedItemsCleanWhen();
    if (occasion != kNow && (rule == 5 || (rule == 2 && occasion == kAfterWrite))) return;
    UInt64 limit = Now();
    // With the clock at 3900000000, rule 3 moves the limit to 3899913600.
    if (occasion != kNow && rule == 3) limit -= kOneDay;
    if (occasion != kNow && rule == 4) limit -= kOneWeek;
    std::vector<TFSSpec> found;
    CollectOld(GetConvertedItemsFolder(short(0)), 1, limit, found);
    // Drops files without one of the program's own suffixes; without this step age alone would
    // condemn a user's file.
    found.erase(std::remove_if(found.begin(), found.end(), IsNotSafeToDelete), found.end());
    DeleteListOfFileSpecs(found);
}

// Files first; then folders deepest first, so a folder that still holds a
// kept file stays.
void UKavorConvertedItems::DeleteListOfFileSpecs(std::vector<TFSSpec>& items) {
    std::vector<TFSSpec> folders;
    for (const TFSSpec& item : items) {
        // An item may have vanished since it was collected.
        if (!item.Exists()) continue;
        if (item.IsFolder()) folders.push_back(item);
        else DeleteQuietly(item);
    }
    // The list holds parents before their contents. Sorting by falling depth empties "/c/x.tmp/y"
    // out of "/c/x.tmp" before the outer folder's turn comes.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const TFSSpec& a, const TFSSpec& b) { return FolderDepth(a) > FolderDepth(b); });
    for (const TFSSpec& folder : folders) DeleteQuietly(folder);
}
