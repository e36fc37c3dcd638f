#include "src/ui/plugin/UKavorThisCMP.h"

#include "base/MacErrors.h"
#include "corefoundation/CFBundle.h"
#include "files/CFURLFileRefs.h"
#include "files/Files.h"
#include "files/folders/Folders.h"
#include "files/folders/Trash.h"
#include "src/foundation/core/Fail.h"
#include "text/TextEncodings.h"

#include <string>
#include <vector>

namespace {

constexpr char kPlugInName[] = "ZurarIv.plugin";
constexpr int kMaxPutAwayTries = 100;

HFSUniStr255 kPlugInNameChars = {};
bool sInstalledFlag = false;
bool sFinderKnowsIt = false;

HFSUniStr255 UniName(const std::string& ascii) {
    HFSUniStr255 name = {};
    for (char c : ascii)
        name.unicode[name.length++] = UniChar(static_cast<unsigned char>(c));
    return name;
}

// One item of a package's folder.
struct PackageItem {
    FSRef ref;
    HFSUniStr255 name;
    bool isFolder;
    UInt16 mode;
};

std::vector<PackageItem> ItemsOf(const FSRef& folder) {
    FSIterator iterator = nullptr;
    FailOSErr(FSOpenIterator(&folder, kFSIterateFlat, &iterator));
    std::vector<PackageItem> items;
    OSErr err = noErr;
    while (err == noErr) {
        ItemCount count = 0;
        FSCatalogInfo info;
        PackageItem item;
        err = FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kFSCatInfoNodeFlags | kFSCatInfoPermissions, &info,
                                   &item.ref, nullptr, &item.name);
        if (count == 1) {
            item.isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
            item.mode = reinterpret_cast<const FSPermissionInfo*>(info.permissions)->mode & 07777;
            items.push_back(item);
        }
    }
    FSCloseIterator(iterator);
    if (err != errFSNoMoreItems) Fail(err);
    return items;
}

// The item of that name in the folder; false when there is none.
bool FindChild(const FSRef& folder, const HFSUniStr255& name, FSRef* child) {
    OSErr err = FSMakeFSRefUnicode(&folder, name.length, name.unicode, kTextEncodingUnknown, child);
    if (err == fnfErr) return false;
    FailOSErr(err);
    return true;
}

void GetPlugInRef(FSRef* ref) {
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFURLRef resources = bundle ? CFBundleCopyResourcesDirectoryURL(bundle) : nullptr;
    if (!resources) Fail(kNilObjectErr);
    FSRef folder;
    const bool made = CFURLGetFSRef(resources, &folder);
    CFRelease(resources);
    if (!made) Fail(paramErr);
    if (!FindChild(folder, kPlugInNameChars, ref)) Fail(fnfErr);
}

// The user's data folder: the file managers look below it for the actions
// they offer on the selected files.
void GetUserFolder(FSRef* folder) {
    FailOSErr(FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, folder));
}

// Calls found for each file of the package, with the folder it has to be in
// below the user's folder; that folder is made on the way when make is set,
// else a missing one ends the walk with false.
template <class Visit> bool WalkPackage(const FSRef& source, const FSRef& destination, bool make, Visit visit) {
    for (const PackageItem& item : ItemsOf(source)) {
        if (!item.isFolder) {
            if (!visit(item, destination)) return false;
            continue;
        }
        FSRef folder;
        if (!FindChild(destination, item.name, &folder)) {
            if (!make) return false;
            FailOSErr(FSCreateDirectoryUnicode(&destination, item.name.length, item.name.unicode, 0, nullptr,
                                               &folder, nullptr, nullptr));
        }
        if (!WalkPackage(item.ref, folder, make, visit)) return false;
    }
    return true;
}

// The file's data, byte for byte, and its mode; any failure is -50.
void CopyFile(const PackageItem& item, const FSRef& destination) {
    try {
        HFSUniStr255 fork;
        FSGetDataForkName(&fork);
        FSIORefNum in = 0, out = 0;
        FailOSErr(FSOpenFork(&item.ref, fork.length, fork.unicode, fsRdPerm, &in));
        SInt64 size = 0;
        FSGetForkSize(in, &size);
        std::vector<char> data(static_cast<size_t>(size));
        ByteCount read = 0;
        OSErr err = size ? FSReadFork(in, fsFromStart, 0, ByteCount(size), data.data(), &read) : noErr;
        FSCloseFork(in);
        FailOSErr(err);
        FSRef copy;
        FailOSErr(FSCreateFileUnicode(&destination, item.name.length, item.name.unicode, 0, nullptr, &copy,
                                      nullptr));
        FailOSErr(FSOpenFork(&copy, fork.length, fork.unicode, fsWrPerm, &out));
        err = size ? FSWriteFork(out, fsFromStart, 0, ByteCount(size), data.data(), nullptr) : noErr;
        FSCloseFork(out);
        FailOSErr(err);
        FSCatalogInfo info = {};
        reinterpret_cast<FSPermissionInfo*>(info.permissions)->mode = item.mode;
        FailOSErr(FSSetCatalogInfo(&copy, kFSCatInfoPermissions, &info));
    } catch (...) {
        Fail(paramErr);
    }
}

void CopyPackage(const FSRef& source, const FSRef& destination) {
    WalkPackage(source, destination, true, [](const PackageItem& item, const FSRef& folder) {
        FSRef there;
        if (!FindChild(folder, item.name, &there)) CopyFile(item, folder);
        return true;
    });
}

// The installed copies of the package's files that are there.
std::vector<FSRef> InstalledFiles() {
    FSRef package, user;
    GetPlugInRef(&package);
    GetUserFolder(&user);
    std::vector<FSRef> found;
    WalkPackage(package, user, false, [&found](const PackageItem& item, const FSRef& folder) {
        FSRef there;
        if (FindChild(folder, item.name, &there)) found.push_back(there);
        return true;
    });
    return found;
}

HFSUniStr255 Numbered(const HFSUniStr255& name, int n) {
    HFSUniStr255 numbered = name;
    for (char c : "." + std::to_string(n))
        if (numbered.length < 255) numbered.unicode[numbered.length++] = UniChar(c);
    return numbered;
}

// Into the Trash, renamed where it is while the Trash holds its name. An
// item that cannot go gets its own name back before the failure is thrown,
// so that the file manager never offers a renamed action.
void PutAway(FSRef ref) {
    HFSUniStr255 name;
    FailOSErr(FSGetCatalogInfo(&ref, 0, nullptr, &name, nullptr, nullptr));
    OSErr err = noErr;
    for (int attempt = 1; attempt <= kMaxPutAwayTries; ++attempt) {
        err = FSMoveObjectToTrash(&ref, nullptr);
        if (err == noErr) return;
        if (err != dupFNErr) break;
        if (attempt < kMaxPutAwayTries) {
            HFSUniStr255 next = Numbered(name, attempt + 1);
            FailOSErr(FSRenameUnicode(&ref, next.length, next.unicode, kTextEncodingUnknown, &ref));
        }
    }
    FSRenameUnicode(&ref, name.length, name.unicode, kTextEncodingUnknown, &ref);
    Fail(err == dupFNErr ? paramErr : err);
}

} // namespace

void UKavorThisCMP::Init() {
    if (kPlugInNameChars.length == 0) kPlugInNameChars = UniName(kPlugInName);
}

bool UKavorThisCMP::IsInstalled() {
    Init();
    FSRef package, user;
    GetPlugInRef(&package);
    GetUserFolder(&user);
    return WalkPackage(package, user, false, [](const PackageItem& item, const FSRef& folder) {
        FSRef there;
        return FindChild(folder, item.name, &there);
    });
}

void UKavorThisCMP::Install() {
    Init();
    if (IsInstalled()) return;
    FSRef package, user;
    GetPlugInRef(&package);
    GetUserFolder(&user);
    CopyPackage(package, user);
    sFinderKnowsIt = true;
    sInstalledFlag = true;
}

void UKavorThisCMP::Deinstall() {
    Init();
    // Half an installation is put away too: the check box shows it as not
    // installed, and nothing else would ever take the file back.
    std::vector<FSRef> installed = InstalledFiles();
    if (installed.empty()) return;
    sFinderKnowsIt = true;
    for (const FSRef& file : installed)
        PutAway(file);
    sInstalledFlag = false;
}

bool UKavorThisCMP::NeedsRestart() {
    Init();
    return sFinderKnowsIt && !sInstalledFlag;
}
