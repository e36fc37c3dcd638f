// The ISO, Joliet and Mac names of a directory's entries: making ISO names
// unique, final names, paths, sorting and names that will not survive.
#include "src/builders/iso/CISODir.h"

#include "corefoundation/CFString.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/collections/qsortplusplus.h"
#include "text/TextEncodings.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
bool SameISOName(const tISONode& node, const unsigned char* name, const unsigned char* extension) {
    return ISOCompare(node.isoName, name) == 0 && ISOCompare(node.isoExtension, extension) == 0;
}

// An ISO name as its two parts' bytes, which is how ISOCompare tells them apart.
using ISOKey = std::pair<std::string, std::string>;

std::string Bytes(const unsigned char* pascal) {
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

ISOKey KeyOf(const tISONode& node) {
    return {Bytes(node.isoName), Bytes(node.isoExtension)};
}

void SetName(tISONode& node, const ISOKey& key) {
    node.isoName[0] = UInt8(key.first.size());
    std::memcpy(node.isoName + 1, key.first.data(), key.first.size());
    node.isoExtension[0] = UInt8(key.second.size());
    std::memcpy(node.isoExtension + 1, key.second.data(), key.second.size());
}

void NextCandidate(tISONode& node) {
    CreateUniqueISOName(node.isoName, (node.flagsB & kISONodeNoExtension) ? nullptr : node.isoExtension);
}

// The ISO names a directory has given out. A name that clashes goes through
// its candidates (NextCandidate) until one is free; each name's candidates
// are always the same, and names are only ever added, so the next entry with
// the same name may start where the last one stopped: without that, n
// clashing names would cost n * n tries of a set of n names.
class ISONamesGiven {
public:
    bool Contains(const tISONode& node) const { return fTaken.count(KeyOf(node)) != 0; }
    void Add(const tISONode& node) { fTaken.insert(KeyOf(node)); }

    void AddUnique(tISONode& node) {
        StartKey start{(node.flagsB & kISONodeNoExtension) != 0, KeyOf(node)};
        auto stopped = fStopped.find(start);
        if (stopped != fStopped.end()) SetName(node, stopped->second);
        while (Contains(node))
            NextCandidate(node);
        Add(node);
        fStopped[start] = KeyOf(node);
    }

private:
    using StartKey = std::pair<bool, ISOKey>;
    std::set<ISOKey> fTaken;
    std::map<StartKey, ISOKey> fStopped;
};

TCFString MacNameOf(const tISONode& node) { return node.macName ? TCFString(node.macName) : TCFString(); }

// The directory whose table a sort compares and swaps; sorts run one at a
// time on the main thread.
CISODir* sSortDir = nullptr;
// The Joliet forms of its entries' names, made once per sort rather than
// twice per comparison, and swapped along with the entries.
std::vector<TCFString>* sSortJolietNames = nullptr;

void SwapEntries(unsigned long a, unsigned long b) {
    sSortDir->Swap(long(a) + 1, long(b) + 1);
    if (sSortJolietNames) std::swap((*sSortJolietNames)[a], (*sSortJolietNames)[b]);
}

const tISONode& SortNode(unsigned long i) { return *sSortDir->GetNodePtr(long(i) + 1); }
} // namespace

// ---- ISO names

long CISODir::FindISOName(const unsigned char* name, const unsigned char* extension) {
    return FindISOName(name, extension, fCount + 1);
}

long CISODir::FindISOName(const unsigned char* name, const unsigned char* extension, long before) {
    for (long i = 1; i < before && i <= fCount; ++i)
        if (SameISOName(*Entry(i), name, extension)) return i;
    return 0;
}

long CISODir::FindCustomISOName(const unsigned char* name, const unsigned char* extension, long before) {
    for (long i = 1; i < before && i <= fCount; ++i)
        if ((Entry(i)->flagsC & kISONodeExactISOName) && SameISOName(*Entry(i), name, extension)) return i;
    return 0;
}

void CISODir::CreateISONames(short flags) {
    const bool relaxed = flags & kISOFlagRelaxedNames;
    // Every name is made anew from its Mac name.
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        TCFString macName = MacNameOf(node);
        node.isoExtension[0] = 0;
        node.flagsB &= UInt8(~kISONodeNoExtension);
        bool withExtension = !node.subdirectory || (relaxed && macName.Find(TCFString(".")).location >= 0);
        if (!withExtension) node.flagsB |= kISONodeNoExtension;
        bool exact = CreateISOName(macName, node.isoName, withExtension ? node.isoExtension : nullptr, relaxed);
        node.flagsC = exact ? UInt8(node.flagsC | kISONodeExactISOName) : UInt8(node.flagsC & ~kISONodeExactISOName);
    }
    // Names taken unchanged keep priority, earlier entries over later ones;
    // the others then avoid all of those and every earlier entry.
    ISONamesGiven given;
    for (long i = 1; i <= fCount; ++i)
        if (Entry(i)->flagsC & kISONodeExactISOName) given.AddUnique(*Entry(i));
    for (long i = 1; i <= fCount; ++i)
        if (!(Entry(i)->flagsC & kISONodeExactISOName)) given.AddUnique(*Entry(i));
}

void CISODir::CreateISONamesAll(short flags) {
    CreateISONames(flags);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->CreateISONamesAll(flags);
}

OSErr CISODir::SetISOName(const unsigned char* name, const unsigned char* extension, long index) {
    if (index == 0) {
        if (!fParent) return paramErr;
        long inParent = fParent->FindSubDir(this);
        return inParent > 0 ? fParent->SetISOName(name, extension, inParent) : paramErr;
    }
    if (!name || !extension || name[0] > 8 || extension[0] > 3 || !IsEntry(index)) return paramErr;
    for (long i = 1; i <= fCount; ++i)
        if (i != index && SameISOName(*Entry(i), name, extension)) return dupFNErr;
    tISONode& node = *Entry(index);
    std::memcpy(node.isoName, name, name[0] + 1);
    std::memcpy(node.isoExtension, extension, extension[0] + 1);
    node.flagsC |= kISONodeExactISOName;
    return noErr;
}

namespace {
void FinalName(const tISONode& node, short flags, unsigned char* out) {
    bool isFile = node.subdirectory == nullptr;
    if (flags & kISOFlagMacNames)
        GetMacFinalName(MacNameOf(node), MaxIdentifierLength(flags, isFile), out);
    else if (flags & kISOFlagJoliet)
        GetJolietFinalName(JolietIdentifier(MacNameOf(node)), out);
    else
        GetISOFinalName(node.isoName, node.isoExtension, !isFile, flags, out);
}
} // namespace

OSErr CISODir::GetISOName(unsigned char* out, short flags, long index) {
    if (!out || index < 0 || index > fCount) return paramErr;
    if (index == 0) {
        if (!fParent) return paramErr;
        long inParent = fParent->FindSubDir(this);
        return inParent > 0 ? fParent->GetISOName(out, flags, inParent) : paramErr;
    }
    FinalName(*Entry(index), flags, out);
    return noErr;
}

// ---- Mac names

long CISODir::FindMacName(const TCFString& name) {
    for (long i = 1; i <= fCount; ++i)
        if (Entry(i)->macName && TCFString(Entry(i)->macName).EqualString(name, false, false)) return i;
    return 0;
}

OSErr CISODir::SetMacName(const TCFString& name, long index) {
    if (index == 0) {
        if (!fParent) return paramErr;
        long inParent = fParent->FindSubDir(this);
        return inParent > 0 ? fParent->SetMacName(name, inParent) : paramErr;
    }
    if (!IsEntry(index)) return paramErr;
    for (long i = 1; i <= fCount; ++i)
        if (i != index && Entry(i)->macName && TCFString(Entry(i)->macName).EqualString(name, false, false))
            return dupFNErr;
    tISONode& node = *Entry(index);
    if (node.macName) CFRelease(node.macName);
    node.nameEncoding = GetApplicationTextEncoding();
    node.macName = name.Retain();
    return noErr;
}

// ---- paths

OSErr CISODir::GetFullPath(long index, TCFString& path, short flags) {
    if (index < 0 || index > fCount) return paramErr;
    if (fParent) {
        long inParent = fParent->FindSubDir(this);
        if (inParent < 0) return paramErr;
        if (OSErr err = fParent->GetFullPath(inParent, path, flags)) return err;
    } else {
        path = TCFString();
    }
    if (index != 0) AddToPath(index, path, flags);
    return noErr;
}

void CISODir::AddToPath(long index, TCFString& path, short flags) {
    if (!IsEntry(index)) return;
    unsigned char name[256];
    FinalName(*Entry(index), flags, name);
    if (flags & kISOFlagJoliet) {
        unsigned char mac[256];
        UCS2ToMac(name, mac);
        std::memcpy(name, mac, mac[0] + 1);
    }
    path += TCFString((flags & kISOFlagMacNames) ? ":" : "/");
    path += TCFString(name, GetApplicationTextEncoding());
}

// ---- sorting

int CISODir::CompareISONames(unsigned long a, unsigned long b) {
    const tISONode& x = SortNode(a);
    const tISONode& y = SortNode(b);
    int result = ISOCompare(x.isoName, y.isoName);
    return result ? result : ISOCompare(x.isoExtension, y.isoExtension);
}

// Sorts compare often: the names are compared where the nodes hold them.
int CISODir::CompareMacNames(unsigned long a, unsigned long b) {
    auto name = [](const tISONode& node) { return node.macName ? node.macName : TCFString::EmptyCFString(); };
    CFComparisonResult order = CFStringCompare(name(SortNode(a)), name(SortNode(b)),
                                               kCFCompareNonliteral | kCFCompareCaseInsensitive);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int CISODir::CompareJolietNames(unsigned long a, unsigned long b) {
    if (sSortJolietNames) return JolietCompare((*sSortJolietNames)[a], (*sSortJolietNames)[b]);
    return JolietCompare(FixJolietName(MacNameOf(SortNode(a))), FixJolietName(MacNameOf(SortNode(b))));
}

void CISODir::Sort(CompareFunction compare) {
    if (fCount < 2) return;
    CISODir* previous = sSortDir;
    std::vector<TCFString>* previousNames = sSortJolietNames;
    std::vector<TCFString> jolietNames;
    if (compare == CompareJolietNames) {
        for (long i = 1; i <= fCount; ++i)
            jolietNames.push_back(FixJolietName(MacNameOf(*Entry(i))));
    }
    sSortDir = this;
    sSortJolietNames = compare == CompareJolietNames ? &jolietNames : nullptr;
    // A build sorts the same folders again and again. Entries already in
    // strictly rising order are the one order any sort gives; with ties the
    // sort itself decides, so it runs.
    if (!InStrictOrder(unsigned(fCount), compare)) qsortplusplus(unsigned(fCount), compare, SwapEntries);
    sSortDir = previous;
    sSortJolietNames = previousNames;
}

bool CISODir::InStrictOrder(unsigned long count, CompareFunction compare) {
    for (unsigned long i = 1; i < count; ++i)
        if (compare(i - 1, i) >= 0) return false;
    return true;
}

void CISODir::SortAll(CompareFunction compare) {
    Sort(compare);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->SortAll(compare);
}

// ---- bad names

long CISODir::GetBadNames(short flags, CArray* list) {
    if (flags & kISOFlagMacNames) return 0;
    long bad = 0;
    for (long i = 1; i <= fCount; ++i) {
        const tISONode& node = *Entry(i);
        TCFString macName = MacNameOf(node);
        bool isBad;
        if (flags & kISOFlagJoliet) {
            unsigned short badChar = 0;
            isBad = !IsJolietName(macName, &badChar);
        } else {
            unsigned char final[256];
            FinalName(node, flags, final);
            isBad = !EqualISOName(TCFString(final, GetApplicationTextEncoding()), macName);
        }
        if (!isBad) continue;
        ++bad;
        if (list) {
            tISOEntryRef ref = {fID, SInt32(i)};
            list->Add(&ref);
        }
    }
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) bad += sub->GetBadNames(flags, list);
    return bad;
}
