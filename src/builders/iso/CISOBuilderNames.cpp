// Names, sorting and paths of an ISO builder's tree.
#include "src/builders/iso/CISOBuilder.h"

#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/builders/names/JolietNames.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"

#include "carbon/processes/Sound.h"

#include <vector>

namespace {
// Asks whether to keep a name Joliet cannot hold; its first button refuses.
constexpr short kNotJolietAlert = 530;
constexpr short kRefuseNameItem = 1;
// Why a typed name was not taken: a colon, or a rename that failed.
constexpr short kNameStrings = 238;
constexpr short kColonMessage = 2;
constexpr short kNotSetMessage = 3;
// Counted in UTF-16 units, not in characters as a reader sees them.
constexpr long kMaxJolietUnits = 64;

void TellNameRefused(short message) {
    SysBeep(1);
    UMessenger::PostMessage(kNameStrings, message);
}

// Find gives a negative location when there is no match. A colon cannot be part of a name because
// it separates the components of a path, as in SplitPath.
bool HasColon(const TCFString& name) {
    return name.Find(TCFString(":")).location >= 0;
}

// A file's name as its ISO name reads: base, then "." and the extension
// when there is one.
TCFString ISOFormOfFileName(CISOBuilder& builder, const TCFString& name) {
    // Pascal strings: a length byte and up to 255 characters. A base of README with the extension
    // TXT gives "README.TXT"; a zero length byte in the extension leaves out the dot as well.
    unsigned char base[256] = {0};
    unsigned char extension[256] = {0};
    builder.CreateISO9660Name(name, base, extension);
    TCFString form(base, kCFStringEncodingISOLatin1);
    if (extension[0] != 0) form += TCFString(".") + TCFString(extension, kCFStringEncodingISOLatin1);
    return form;
}

// The ":"-separated components of a path; empty components (a trailing ":")
// name nothing.
std::vector<TCFString> SplitPath(const TCFString& path) {
    std::vector<TCFString> parts;
    long length = path.Length();
    // One unit more than needed, so the buffer is not empty even for an empty path.
    std::vector<unsigned short> units(size_t(length) + 1);
    if (length) path.Unicode(length, units.data());
    long start = 0;
    // Runs one step past the end so that a last component without a colon is closed too. For
    // "Disk:Docs:" the parts are units 0 to 3 and 5 to 8; at i = 10 start is also 10, so nothing
    // is added.
    for (long i = 0; i <= length; ++i) {
        if (i < length && units[size_t(i)] != ':') continue;
        if (i > start) parts.emplace_back(TCFString((unsigned long)(i - start), units.data() + start));
        start = i + 1;
    }
    return parts;
}
} // namespace

OSErr CISOBuilder::ResolvePath(UInt32 dir, const TCFString& path, UInt32* outDir, long* outIndex) {
    return WalkPath(dir, path, false, outDir, outIndex);
}

OSErr CISOBuilder::ResolvePathWithCreate(UInt32 dir, const TCFString& path, UInt32* outDir, long* outIndex) {
    return WalkPath(dir, path, true, outDir, outIndex);
}

// With dir 0 the path begins with the volume's name; otherwise it is relative to dir. A result
// index of 0 means the folder outDir itself, any other index is an entry in outDir that is not a
// folder. "Disk:Docs:Read" from dir 0 thus gives the ID of Docs and the index of Read. Both
// results stay 0 on failure.
OSErr CISOBuilder::WalkPath(UInt32 dir, const TCFString& path, bool create, UInt32* outDir, long* outIndex) {
    if (outDir) *outDir = 0;
    if (outIndex) *outIndex = 0;
    std::vector<TCFString> parts = SplitPath(path);
    size_t next = 0;
    if (dir == 0) {
        if (parts.empty()) return fnfErr;
        if (!fPrivate->fRoot) {
            if (!create) return fnfErr;
            // With no tree yet, adding the volume's name as a directory is what creates the root.
            if (OSErr err = AddDirectory(0, parts[0], nullptr, nullptr)) return err;
            if (!fPrivate->fRoot) return paramErr;
        }
        TCFString volume;
        fPrivate->fRoot->GetMacName(volume, 0);
        // A path that starts with another volume's name is not looked up in this tree, even when
        // creating.
        if (!volume.EqualString(parts[0], false, false)) return fnfErr;
        next = 1;
    } else if (!fPrivate->fRoot) {
        return fnfErr;
    }
    CISODir* current = FindDir(dir, true);
    if (!current) return paramErr;
    long index = 0;
    for (; next < parts.size(); ++next) {
        if (index != 0) return fnfErr; // a file ended the walk with components left
        long found = current->FindMacName(parts[next]);
        if (found == 0) {
            if (!create) return fnfErr;
            UInt32 made = 0;
            // Folders made before a later step fails stay in the tree.
            if (OSErr err = AddDirectory(current->GetID(), parts[next], nullptr, &made)) return err;
            current = CISODir::ID2Dir(made);
            continue;
        }
        if (CISODir* sub = current->GetSubDir(found))
            current = sub;
        else
            index = found;
    }
    if (outDir) *outDir = current->GetID();
    if (outIndex) *outIndex = index;
    return noErr;
}

// Having no tree is not an error, there is just nothing to sort; an unknown dir is one.
OSErr CISOBuilder::SortTree(UInt32 dir, unsigned char recursive, CISODir::CompareFunction compare) {
    BumpWriteCount();
    if (!fPrivate->fRoot) return noErr;
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    if (recursive)
        d->SortAll(compare);
    else
        d->Sort(compare);
    return noErr;
}

OSErr CISOBuilder::SortByMacNames(UInt32 dir, unsigned char recursive) {
    return SortTree(dir, recursive, CISODir::CompareMacNames);
}

OSErr CISOBuilder::SortByISONames(UInt32 dir, unsigned char recursive) {
    return SortTree(dir, recursive, CISODir::CompareISONames);
}

OSErr CISOBuilder::SortByJolietNames(UInt32 dir, unsigned char recursive) {
    return SortTree(dir, recursive, CISODir::CompareJolietNames);
}

OSErr CISOBuilder::CreateISONames(UInt32 dir, unsigned char recursive) {
    if (!fPrivate->fRoot) return noErr;
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    if (recursive)
        d->CreateISONamesAll(fPrivate->GetFlags());
    else
        d->CreateISONames(fPrivate->GetFlags());
    return noErr;
}

// The ISO names are made before the sort because sorting by ISO names compares them. Under Mac
// naming none are made.
OSErr CISOBuilder::UpdateNames(UInt32 dir, unsigned char recursive) {
    switch (GetNaming()) {
    case kNamingMac:
        return SortByMacNames(dir, recursive);
    case kNamingJoliet:
        if (OSErr err = CreateISONames(dir, recursive)) return err;
        return SortByJolietNames(dir, recursive);
    default:
        if (OSErr err = CreateISONames(dir, recursive)) return err;
        return SortByISONames(dir, recursive);
    }
}

void CISOBuilder::CreateISO9660Name(const TCFString& name, unsigned char* base, unsigned char* extension) {
    CreateISOName(name, base, extension, 1);
}

// The name is both input and result: it may come back shortened or in ISO form, and that is what
// Rename is given. False means the entry was not renamed.
bool CISOBuilder::CheckName(UInt32 dir, long index, TCFString& name) {
    tISO9660Node info;
    // A bad dir or index fails here with an exception, not with false.
    FailOSErr(GetNodeInfo(dir, index, info));
    switch (GetNaming()) {
    case kNamingMac:
        if (HasColon(name)) {
            TellNameRefused(kColonMessage);
            return false;
        }
        break;
    case kNamingJoliet: {
        // Cut before the check, so a bad character beyond the 64th unit does not raise the alert.
        if (name.Length() > kMaxJolietUnits) name = name.Substring(0, kMaxJolietUnits);
        unsigned short bad = 0;
        if (!IsJolietName(name, &bad)) {
            // The character that was refused is shown in the alert beside the name.
            UniChar shown = bad;
            UMessenger::ParamText(name, TCFString(1ul, &shown), TCFString(), TCFString());
            // Any button but the first keeps the name although Joliet cannot hold it.
            if (UMessenger::PresentAlert(kNotJolietAlert, kRefuseNameItem) == kRefuseNameItem) return false;
        }
        break;
    }
    default:
        if (HasColon(name)) {
            TellNameRefused(kColonMessage);
            return false;
        }
        // Only files are put in ISO form; a directory keeps the name as typed.
        if (!(info.flags & kISO9660Directory)) name = ISOFormOfFileName(*this, name);
        break;
    }
    if (Rename(dir, index, name) != noErr) {
        TellNameRefused(kNotSetMessage);
        return false;
    }
    return true;
}

// Without a list the bad names are only counted. Mac naming has no restricted names to check, so
// the count is 0.
long CISOBuilder::GetBadNames(CArray* list, unsigned char withVolume) {
    CISORootDir* root = fPrivate->fRoot;
    if (!root || GetNaming() == kNamingMac) return 0;
    if (list) list->SetBlockSize(500);
    long bad = 0;
    if (withVolume) {
        TCFString volume;
        root->GetMacName(volume, 0);
        bool volumeBad;
        if (fPrivate->fJoliet) {
            unsigned short badChar = 0;
            // The volume identifier of a Joliet descriptor has 32 bytes, which is 16 two-byte
            // characters, so the limit is lower than for files.
            volumeBad = !IsJolietName(volume, &badChar) || volume.Length() > 16;
        } else {
            // Without Joliet the volume's name is bad when making its ISO name changes it.
            unsigned char isoName[256];
            root->GetISOName(isoName, fPrivate->GetFlags(), 0);
            volumeBad = !EqualISOName(TCFString(isoName, kCFStringEncodingISOLatin1), volume);
        }
        if (volumeBad) {
            ++bad;
            if (list) {
                // Entry 0 stands for the directory itself, here the root and so the volume.
                tISOEntryRef ref = {root->GetID(), 0};
                list->Add(&ref);
            }
        }
    }
    return bad + root->GetBadNames(fPrivate->GetJolietFlags(), list);
}
