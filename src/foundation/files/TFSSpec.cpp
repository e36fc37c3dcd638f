/*
 * Turns FSRefs, FSSpecs, URLs and paths into a volume, directory id and name, and turns those back
 * into what File Manager, Core Foundation and Launch Services calls need. The FSRef, URL and path
 * routes end in InitFromFSRef for an existing item, or in InitFromParentRefAndName when only the
 * folder can be found. Queries run the other way: GetFSRef looks the item up again at each call,
 * so answers follow the disk and not the moment of construction. File-form lookups share the
 * folder FSRef kept by GetParIDFSRef, and Set decides when it is dropped.
 */
#include "src/foundation/files/TFSSpec.h"

#include "files/CFURLFileRefs.h"
#include "files/catalog/FSNameCodec.h"
#include "files/LaunchServices.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The name has no bit here: FSGetCatalogInfo returns it through a separate argument.
constexpr FSCatalogInfoBitmap kIdentityInfo =
    kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoParentDirID | kFSCatInfoNodeID;

std::vector<UniChar> UnitsOf(const TCFString& name) {
    std::vector<UniChar> units(size_t(name.Length()));
    if (!units.empty()) name.Unicode(name.Length(), units.data());
    return units;
}

TCFString NameOf(const HFSUniStr255& name) {
    return TCFString(name.length, name.unicode);
}

// A POSIX name as the File Manager spells it in Unicode.
TCFString NameOfPosixBytes(const std::string& bytes) {
    // Decoded by the File Manager's own codec and not as plain UTF-8, since names on disk need not
    // be valid UTF-8.
    std::u16string units = FSNameCodec::Decode(bytes);
    return TCFString(units.size(), reinterpret_cast<const unsigned short*>(units.data()));
}

bool IsFolderInfo(const FSCatalogInfo& info) {
    return (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
}

// A URL: "scheme://", with no "/" before the first ":".
bool LooksLikeURL(const char* text) {
    const char* colon = std::strchr(text, ':');
    const char* slash = std::strchr(text, '/');
    const char* scheme = std::strstr(text, "://");
    return colon && slash && scheme && colon < slash && colon == scheme;
}

// Owns one Core Foundation reference and releases it at scope end, also when LException leaves the
// scope. Null is allowed; copying is barred because two holders would release the same reference
// twice.
class CFHolder {
public:
    explicit CFHolder(CFTypeRef object) : fObject(object) {}
    ~CFHolder() {
        if (fObject) CFRelease(fObject);
    }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;

private:
    CFTypeRef fObject;
};

} // namespace

TFSSpec::TFSSpec() = default;

TFSSpec::TFSSpec(const TFSSpec& other)
    : fVolume(other.fVolume), fDirectory(other.fDirectory), fName(other.fName) {}

TFSSpec::TFSSpec(const FSRef& ref) {
    InitFromFSRef(ref);
}

TFSSpec::TFSSpec(const FSRef& parent, const TCFString& name) {
    InitFromParentRefAndName(parent, name);
}

// An existing folder ends in the folder form: if "Docs" in directory 2 has id 57, (volume, 2,
// "Docs") becomes (volume, 57, empty). A missing item keeps the values given.
TFSSpec::TFSSpec(short volume, unsigned long directory, const TCFString& name)
    : fVolume(volume), fDirectory(UInt32(directory)), fName(name) {
    Normalize();
}

TFSSpec::TFSSpec(short volume, unsigned long directory) {
    // An FSSpec with an empty name and the directory's id as parID stands for that directory
    // itself.
    FSSpec folder{};
    folder.vRefNum = volume;
    folder.parID = SInt32(directory);
    FSRef ref;
    if (FSpMakeFSRef(&folder, &ref) == noErr)
        InitFromFSRef(ref);
    else
        Set(volume, UInt32(directory), TCFString());
}

TFSSpec::TFSSpec(const FSSpec& spec) {
    FSRef ref;
    if (FSpMakeFSRef(&spec, &ref) == noErr) {
        InitFromFSRef(ref);
        return;
    }
    FSSpec canonical{};
    OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &canonical);
    // fnfErr still fills the record: the folder was found and only the item is missing. After
    // another error the record cannot be relied on, so the caller's own values are kept.
    const FSSpec& use = (err == noErr || err == fnfErr) ? canonical : spec;
    Set(use.vRefNum, UInt32(use.parID), TCFString(use.name));
}

TFSSpec::TFSSpec(const __CFURL* url) {
    InitFromURL(url);
}

TFSSpec::TFSSpec(const char* text) {
    if (!text) LException::Throw(paramErr);
    if (!LooksLikeURL(text)) {
        InitFromPath(text);
        return;
    }
    CFURLRef url = CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text),
                                        CFIndex(std::strlen(text)), kCFStringEncodingUTF8, nullptr);
    if (!url) LException::Throw(paramErr);
    // Holds the URL before InitFromURL, which may throw.
    CFHolder hold(url);
    InitFromURL(url);
}

TFSSpec& TFSSpec::operator=(const TFSSpec& other) {
    fVolume = other.fVolume;
    fDirectory = other.fDirectory;
    fName = other.fName;
    fParentRef = other.fParentRef;
    fParentRefValid = other.fParentRefValid;
    return *this;
}

void TFSSpec::Set(short volume, UInt32 directory, const TCFString& name) {
    // The cached FSRef belongs to the directory, not to the item, so a change of name alone leaves
    // it usable.
    if (volume != fVolume || directory != fDirectory) fParentRefValid = false;
    fVolume = volume;
    fDirectory = directory;
    fName = name;
}

void TFSSpec::InitFromFSRef(const FSRef& ref) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    FSRef parent;
    if (OSErr err = FSGetCatalogInfo(&ref, kIdentityInfo, &info, &name, nullptr, &parent))
        LException::Throw(err);
    if (IsFolderInfo(info)) {
        // A folder is stored by its own id, not its parent's, and with no name; GetName asks the
        // disk for the name when it is wanted.
        Set(info.volume, info.nodeID, TCFString());
        return;
    }
    // Must come before the cache is filled, because Set clears fParentRefValid when the volume or
    // directory changes.
    Set(info.volume, info.parentDirID, NameOf(name));
    // The file's folder comes with the answer: opening the file later need
    // not look for the folder again.
    fParentRef = parent;
    fParentRefValid = true;
}

void TFSSpec::InitFromParentRefAndName(const FSRef& parent, const TCFString& name) {
    FSCatalogInfo info;
    if (OSErr err = FSGetCatalogInfo(&parent, kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoNodeID,
                                     &info, nullptr, nullptr, nullptr))
        LException::Throw(err);
    // A file cannot serve as parent; it is refused before this object changes.
    if (!IsFolderInfo(info)) LException::Throw(paramErr);
    Set(info.volume, info.nodeID, name);
    fParentRef = parent;
    fParentRefValid = true;
    // The name may belong to an existing folder, or differ in spelling from the one on disk.
    // Normalize finds the parent in the cache just filled.
    Normalize();
}

void TFSSpec::InitFromURL(CFURLRef url) {
    FSRef ref;
    if (url && CFURLGetFSRef(url, &ref)) {
        InitFromFSRef(ref);
        return;
    }
    // The item itself was not found, so the URL is split into folder and last component. A null
    // URL leaves folder null and ends in paramErr, as does a folder that does not exist.
    CFURLRef folder = url ? CFURLCreateCopyDeletingLastPathComponent(nullptr, url) : nullptr;
    CFHolder holdFolder(folder);
    FSRef parent;
    if (!folder || !CFURLGetFSRef(folder, &parent)) LException::Throw(paramErr);
    CFStringRef component = CFURLCopyLastPathComponent(url);
    CFHolder holdComponent(component);
    InitFromParentRefAndName(parent, TCFString(component));
}

void TFSSpec::InitFromPath(const char* path) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) == noErr) {
        InitFromFSRef(ref);
        return;
    }
    std::string text = path;
    if (text.empty()) LException::Throw(paramErr);
    // A missing item: its folder must exist. A name without a folder lies in
    // the working folder, as it would if it existed.
    size_t slash = text.rfind('/');
    // "new.txt" gives "." and "new.txt"; "/new.txt" gives "/" and "new.txt", since cutting at
    // position 0 would leave an empty folder; "a/b/new.txt" gives "a/b" and "new.txt".
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    FSRef parent;
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &parent, nullptr))
        LException::Throw(err);
    InitFromParentRefAndName(parent, NameOfPosixBytes(name));
}

void TFSSpec::Normalize() {
    FSRef parent, item;
    // Each early return leaves the reference as it stands: a missing item keeps its given name,
    // and an empty name is the folder form already.
    if (GetParIDFSRef(parent) != noErr || fName.IsEmpty()) return;
    std::vector<UniChar> units = UnitsOf(fName);
    if (FSMakeFSRefUnicode(&parent, units.size(), units.data(), 0, &item) != noErr) return;
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (FSGetCatalogInfo(&item, kIdentityInfo, &info, &name, nullptr, nullptr) != noErr) return;
    if (IsFolderInfo(info))
        Set(info.volume, info.nodeID, TCFString());
    else
        Set(info.volume, info.parentDirID, NameOf(name));
}

OSErr TFSSpec::GetParIDFSRef(FSRef& ref) const {
    // With an empty name the directory is looked up anew even when the cache is filled; in the
    // file form the cached FSRef is returned without asking the disk.
    if (fParentRefValid && !fName.IsEmpty()) {
        ref = fParentRef;
        return noErr;
    }
    // The zeroed block carries no name, so the call resolves the directory id itself. On failure
    // the cache stays as it was.
    FSRefParam pb{};
    pb.ioVRefNum = fVolume;
    pb.ioDirID = SInt32(fDirectory);
    pb.newRef = &ref;
    if (OSErr err = PBMakeFSRefSync(&pb)) return err;
    fParentRef = ref;
    fParentRefValid = true;
    return noErr;
}

bool TFSSpec::GetFSRef(FSRef& ref) const {
    if (IsFolderForm()) {
        FSRefParam pb{};
        pb.ioVRefNum = fVolume;
        pb.ioDirID = SInt32(fDirectory);
        pb.newRef = &ref;
        return PBMakeFSRefSync(&pb) == noErr;
    }
    FSRef parent;
    if (GetParIDFSRef(parent) != noErr) return false;
    std::vector<UniChar> units = UnitsOf(fName);
    // Fails when the item does not exist, which is what Exists and the other queries build on.
    return FSMakeFSRefUnicode(&parent, units.size(), units.data(), 0, &ref) == noErr;
}

FSRef TFSSpec::GetFSRef() const {
    FSRef ref;
    // Whatever the lookup's real status was, the caller sees fnfErr.
    if (!GetFSRef(ref)) LException::Throw(fnfErr);
    return ref;
}

FSRef TFSSpec::GetParentFSRef() const {
    FSRef ref;
    // In the file form the item itself may be missing, as only its folder is resolved. The folder
    // form holds no parent id, so there the folder must exist and the catalog is asked for its
    // parent.
    if (!IsFolderForm()) {
        if (OSErr err = GetParIDFSRef(ref)) LException::Throw(err);
        return ref;
    }
    FSRef folder = GetFSRef();
    FSCatalogInfo info;
    if (OSErr err = FSGetCatalogInfo(&folder, kFSCatInfoNodeID, &info, nullptr, nullptr, &ref))
        LException::Throw(err);
    if (info.nodeID == fsRtDirID) LException::Throw(fnfErr); // a volume's root has no parent folder
    return ref;
}

FSSpec TFSSpec::GetFSSpec() const {
    FSSpec spec{};
    FSRef ref;
    if (GetFSRef(ref)) {
        if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr))
            LException::Throw(err);
        return spec;
    }
    spec.vRefNum = fVolume;
    spec.parID = SInt32(fDirectory);
    // The whole name first: a classic record holds only a short one.
    Str255 name;
    fName.PString(name, 255);
    // A length byte of 40 becomes min(40, 31) = 31, and 31 bytes are copied after it; a shorter
    // name is copied whole.
    spec.name[0] = std::min<unsigned char>(name[0], 31);
    std::memcpy(spec.name + 1, name + 1, spec.name[0]);
    return spec;
}

bool TFSSpec::CatalogInfo(FSCatalogInfoBitmap which, FSCatalogInfo& info) const {
    FSRef ref;
    return GetFSRef(ref) && FSGetCatalogInfo(&ref, which, &info, nullptr, nullptr, nullptr) == noErr;
}

UInt32 TFSSpec::GetNodeID() const {
    FSCatalogInfo info;
    // 0 stands for an item that cannot be looked up.
    return CatalogInfo(kFSCatInfoNodeID, info) ? info.nodeID : 0;
}

TCFString TFSSpec::GetName() const {
    if (!IsFolderForm()) return fName;
    FSRef ref;
    HFSUniStr255 name;
    // The folder form stores no name, so the catalog supplies it; a folder that is gone yields an
    // empty string.
    if (!GetFSRef(ref) || FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, nullptr) != noErr)
        return TCFString();
    return NameOf(name);
}

// The caller releases the result. A missing file gets its folder's URL with the name appended; a
// missing folder in the folder form gives null, because its directory lookup fails as well.
CFURLRef TFSSpec::CopyURL() const {
    FSRef ref;
    if (GetFSRef(ref)) return CFURLCreateFromFSRef(nullptr, &ref);
    FSRef parent;
    if (GetParIDFSRef(parent) != noErr) return nullptr;
    CFURLRef folder = CFURLCreateFromFSRef(nullptr, &parent);
    if (!folder) return nullptr;
    CFURLRef url = CFURLCreateCopyAppendingPathComponent(nullptr, folder, fName.StringRef(), false);
    CFRelease(folder);
    return url;
}

TCFString TFSSpec::GetDisplayName() const {
    CFStringRef display = nullptr;
    FSRef ref;
    if (GetFSRef(ref)) {
        LSCopyDisplayNameForRef(&ref, &display);
    } else if (CFURLRef url = CopyURL()) {
        LSCopyDisplayNameForURL(url, &display);
        CFRelease(url);
    }
    // Reached when Launch Services gives no name or no URL could be made; the stored name is the
    // fallback, and the folder form has none.
    if (!display) return IsFolderForm() ? TCFString() : fName;
    return TCFString::Adopt(display);
}

TCFString TFSSpec::GetFullPath(CFURLPathStyle style) const {
    CFURLRef url = CopyURL();
    if (!url) return TCFString();
    CFStringRef path = CFURLCopyFileSystemPath(url, style);
    CFRelease(url);
    return path ? TCFString::Adopt(path) : TCFString();
}

std::string TFSSpec::GetPosixPath() const {
    CFURLRef url = CopyURL();
    if (!url) return std::string();
    char path[PATH_MAX];
    const bool named =
        CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    CFRelease(url);
    return named ? std::string(path) : std::string();
}

OSType TFSSpec::GetFileType() const {
    if (IsFolderForm()) return 'fold';
    FSCatalogInfo info;
    if (!CatalogInfo(kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, info)) return 0;
    // The file form can name a folder too, for instance after SetName, which does not normalize.
    // So the catalog's folder flag is tested before finderInfo is read as a file's.
    if (IsFolderInfo(info)) return 'fold';
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.fileType;
}

UTCDateTime TFSSpec::GetModificationDate() const {
    FSCatalogInfo info;
    // A missing item gives a zeroed date.
    return CatalogInfo(kFSCatInfoContentMod, info) ? info.contentModDate : UTCDateTime{};
}

bool TFSSpec::Exists() const {
    FSRef ref;
    return GetFSRef(ref);
}

bool TFSSpec::IsFolder() const {
    FSCatalogInfo info;
    return CatalogInfo(kFSCatInfoNodeFlags, info) && IsFolderInfo(info);
}

bool TFSSpec::IsVolume() const {
    FSCatalogInfo info;
    return CatalogInfo(kFSCatInfoNodeFlags | kFSCatInfoParentDirID, info) && IsFolderInfo(info) &&
           info.parentDirID == fsRtParID;
}

bool TFSSpec::IsInvisible() const {
    TCFString name = GetName();
    // A leading dot is enough, even for an item that does not exist yet.
    if (!name.IsEmpty() && name.HasPrefix(TCFString("."), false)) return true;
    FSCatalogInfo info;
    if (!CatalogInfo(kFSCatInfoFinderInfo, info)) return false;
    // FileInfo serves folders here as well: FolderInfo keeps finderFlags at the same offset, after
    // 8 bytes.
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return (finder.finderFlags & kIsInvisible) != 0;
}

bool TFSSpec::IsBundle() const {
    FSRef ref;
    FSCatalogInfo info;
    if (!GetFSRef(ref) ||
        FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                         nullptr) ||
        !IsFolderInfo(info))
        return false;
    FolderInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    // The tests run from cheap to costly: the Finder's bundle bit, then the known suffixes, and
    // Launch Services only when both say nothing.
    if (finder.finderFlags & kHasBundle) return true;
    TCFString name = GetName();
    for (const char* suffix : {".app", ".bundle", ".framework"})
        if (name.HasSuffix(TCFString(suffix))) return true;
    LSItemInfoRecord item;
    if (LSCopyItemInfoForRef(&ref, kLSRequestBasicFlagsOnly, &item) != noErr) return false;
    return (item.flags & kLSItemInfoIsPackage) != 0;
}

void TFSSpec::SetName(const TCFString& name) {
    // No lookup follows, so the name of an existing folder stays in the file form until Normalize.
    // The directory is unchanged, so a cached FSRef stays right: (volume, 57, empty) given "a"
    // becomes (volume, 57, "a").
    fName = name;
}

bool TFSSpec::operator==(const TFSSpec& other) const {
    // Compares stored values without asking the disk, and leaves the cache out. One folder held in
    // the file form and again in the folder form compares unequal.
    return fVolume == other.fVolume && fDirectory == other.fDirectory && fName.CompareTo(other.fName, 0) == 0;
}
