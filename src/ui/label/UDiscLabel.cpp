/*
 * Keeps one static list of label pictures that callers address by 1-based index. ScanFolder fills
 * it from the label folder, sorted, and then appends the custom pictures, which live in a second
 * list that outlasts each scan. Lookup, deletion and project search work on the list as it stood
 * at the last scan or addition, so indexes taken before a scan may mean another file after it.
 * Changing the folder or deleting a file does not touch the list; ScanFolder has to run for that
 * to show.
 */
#include "src/ui/label/UDiscLabel.h"

#include "base/MacErrors.h"
#include "files/folders/Folders.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/system/CPreferences.h"

#include <algorithm>

const char* const UDiscLabel::kLabelFileSuffix = ".png";
TFSSpec UDiscLabel::cLabelFolder;
// Once set, the preferences are not asked again until Forget; cLabelFolder then holds the answer.
bool UDiscLabel::cHaveFolder = false;
std::vector<TFSSpec> UDiscLabel::cLabelRefs;
std::vector<TFSSpec> UDiscLabel::cCustomLabelRefs;
UInt32 UDiscLabel::cNewestFileModDate = 0;
// A 1-based index into cLabelRefs, like those callers pass; 0 means no file of the folder has been
// noted.
long UDiscLabel::cNewestFile = 0;

namespace {

constexpr short kLabelStrings = 8105;
constexpr short kFolderNameItem = 1;

// The name is lowercased first, so "Party.PNG" counts as well, and a folder whose name ends in the
// suffix does not.
bool IsLabelFile(const TFSSpec& item) {
    return !item.IsFolder() && item.GetName().Lowercase().HasSuffix(TCFString(UDiscLabel::kLabelFileSuffix));
}

// The folder of the default name in the user's Documents folder, made
// when missing.
TFSSpec DefaultLabelFolder() {
    short volume = 0;
    long documents = 0;
    FailOSErr(FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &volume, &documents));
    TFSSpec folder(volume, (unsigned long)documents, TCFString(kLabelStrings, kFolderNameItem));
    if (!folder.Exists()) UFSSpec::CreateFolder(folder);
    return TFSSpec(folder.GetPosixPath().c_str());
}

} // namespace

TFSSpec UDiscLabel::GetLabelFolderSpec() {
    if (!cHaveFolder && gPrefs) {
        FSSpec stored{};
        if (gPrefs->GetLabelFolderSpec(&stored)) {
            TFSSpec folder(stored);
            if (folder.Exists() && folder.IsFolder()) {
                cLabelFolder = folder;
                cHaveFolder = true;
            }
        }
    }
    // Also taken when a folder found earlier has since vanished. The default is kept for this run
    // but not written to the preferences.
    if (!cHaveFolder || !cLabelFolder.Exists()) {
        cLabelFolder = DefaultLabelFolder();
        cHaveFolder = true;
    }
    return cLabelFolder;
}

OSErr UDiscLabel::SetLabelFolderSpec(const TFSSpec& folder) {
    // Resolved before the test, so an alias that leads to a folder is accepted and the folder
    // itself is stored.
    const TFSSpec resolved = UFSSpec::ResolveAlias(folder);
    if (!resolved.Exists() || !resolved.IsFolder()) return noErr;
    cLabelFolder = resolved;
    cHaveFolder = true;
    if (!gPrefs) return noErr;
    FSSpec spec = resolved.GetFSSpec();
    // The new folder is already in force for this run, whatever error saving it returns.
    return gPrefs->SetLabelFolderSpec(spec);
}

void UDiscLabel::ScanFolder() {
    cLabelRefs.clear();
    cNewestFileModDate = 0;
    cNewestFile = 0;
    std::vector<TFSSpec> items;
    UFSSpec::GetFolderContents(GetLabelFolderSpec(), items, true);
    UFSSpec::SortTFSSpecs(items);
    for (const TFSSpec& item : items) {
        if (!IsLabelFile(item)) continue;
        cLabelRefs.push_back(item);
        const UInt32 modified = item.GetModificationDate().lowSeconds;
        // Strictly greater, so of two files with the same time the one sorted first wins.
        if (modified > cNewestFileModDate) {
            cNewestFileModDate = modified;
            // The size just after the push is the file's 1-based index: the third label pushed
            // gets 3.
            cNewestFile = long(cLabelRefs.size());
        }
    }
    // Custom pictures go in after the loop, so they never count as the newest file and do not
    // shift the folder's indexes.
    cLabelRefs.insert(cLabelRefs.end(), cCustomLabelRefs.begin(), cCustomLabelRefs.end());
}

long UDiscLabel::GetNumLabelFiles() {
    return long(cLabelRefs.size());
}

TFSSpec UDiscLabel::GetLabelFileSpec(long index) {
    if (index < 1 || index > GetNumLabelFiles()) LException::Throw(paramErr);
    return cLabelRefs[size_t(index - 1)];
}

TCFString UDiscLabel::GetLabelFileName(long index) {
    if (index < 1 || index > GetNumLabelFiles()) return TCFString();
    const TCFString name = cLabelRefs[size_t(index - 1)].GetName();
    const TCFString suffix(kLabelFileSuffix);
    if (!name.Lowercase().HasSuffix(suffix)) return name;
    // "Party.png" has 9 characters and the suffix 4, so the first 5 remain, "Party". A custom
    // picture with another suffix has returned its whole name above.
    return name.Substring(0, name.Length() - suffix.Length());
}

bool UDiscLabel::GetProjectFileRef(long index, TFSSpec& project) {
    const TFSSpec label = GetLabelFileSpec(index);
    const TCFString name = GetLabelFileName(index);
    // An equal name means no suffix was taken off, so the project's path would be the label's own;
    // false keeps the label from passing as its project.
    if (name == label.GetName()) return false;
    FSRef parent = label.GetParentFSRef();
    project = TFSSpec(parent, name);
    return project.Exists();
}

void UDiscLabel::DeleteLabelFile(long index) {
    TFSSpec project;
    // An index out of range raises here, in GetLabelFileSpec, before anything is deleted.
    if (GetProjectFileRef(index, project)) UFSSpec::Delete(project, true);
    UFSSpec::Delete(GetLabelFileSpec(index), true);
}

long UDiscLabel::FindLabelFile(const TCFString& name) {
    for (long index = 1; index <= GetNumLabelFiles(); ++index)
        if (GetLabelFileName(index).EqualString(name, true, true)) return index;
    return 0;
}

bool UDiscLabel::IsCustomLabelFile(long index) {
    if (index < 1 || index > GetNumLabelFiles()) return false;
    return IsCustomLabelFile(cLabelRefs[size_t(index - 1)]);
}

bool UDiscLabel::IsCustomLabelFile(const TFSSpec& file) {
    return std::find(cCustomLabelRefs.begin(), cCustomLabelRefs.end(), file) != cCustomLabelRefs.end();
}

long UDiscLabel::AddCustomLabelFile(const TFSSpec& file) {
    if (IsCustomLabelFile(file)) {
        auto at = std::find(cLabelRefs.begin(), cLabelRefs.end(), file);
        if (at != cLabelRefs.end()) return long(at - cLabelRefs.begin()) + 1;
    }
    // A picture of the folder is a label already.
    auto listed = std::find(cLabelRefs.begin(), cLabelRefs.end(), file);
    // Returning the present index keeps the picture from being listed twice.
    if (listed != cLabelRefs.end()) return long(listed - cLabelRefs.begin()) + 1;
    cCustomLabelRefs.push_back(file);
    cLabelRefs.push_back(file);
    return GetNumLabelFiles();
}

void UDiscLabel::RemoveCustomLabelFile(long index) {
    if (index < 1 || index > GetNumLabelFiles()) return;
    const TFSSpec file = cLabelRefs[size_t(index - 1)];
    // Only the custom list shrinks here; cLabelRefs keeps its entry, so the other indexes stay
    // valid until ScanFolder rebuilds the list.
    cCustomLabelRefs.erase(std::remove(cCustomLabelRefs.begin(), cCustomLabelRefs.end(), file),
                           cCustomLabelRefs.end());
}

void UDiscLabel::Forget() {
    cLabelFolder = TFSSpec();
    cHaveFolder = false;
    cLabelRefs.clear();
    cCustomLabelRefs.clear();
    cNewestFileModDate = 0;
    cNewestFile = 0;
}
