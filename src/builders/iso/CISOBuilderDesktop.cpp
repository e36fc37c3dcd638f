// The Finder's desktop files at the root of a disc made from Mac files: a
// cleaned copy of the source volume's desktop database, or an empty pair
// from the application's resources. They are added for a build and taken
// out again afterwards.
#include "src/builders/iso/CISOBuilder.h"

#include "files/folders/Folders.h"
#include "src/builders/iso/CFileIDCollector.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/desktop/DesktopDBCleaning.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UCarbon.h"
#include "src/foundation/files/UFSSpec.h"

#include <vector>

namespace {

// Built on first use and then shared, so the functions below can hand out a pointer or reference
// to it without the string going away.
const TCFString& DesktopDBName() {
    static const TCFString name("Desktop DB");
    return name;
}
const TCFString& DesktopDFName() {
    static const TCFString name("Desktop DF");
    return name;
}
// Pascal strings: the first byte is the length, 0x10 for 16 characters here and 0x0a for 10 in the
// plain names below. Each literal is split after the escape because E and D are hexadecimal digits
// and would otherwise be read as part of it.
const unsigned char kEmptyDesktopDB[] = "\x10"
                                        "Empty Desktop DB";
const unsigned char kEmptyDesktopDF[] = "\x10"
                                        "Empty Desktop DF";
const unsigned char kDesktopDB[] = "\x0a"
                                   "Desktop DB";
const unsigned char kDesktopDF[] = "\x0a"
                                   "Desktop DF";
// The default volume of the file calls is the system disk.
constexpr short kSystemVolume = 0;
// HFS gives the root folder of a volume directory ID 2.
constexpr long kRootDirID = 2;

// Both desktop files at the root of the volume; false when either is
// missing.
bool FindDesktopFiles(short volume, FSSpec& db, FSSpec& df) {
    // FSMakeFSSpec fills in a spec even for a file that does not exist and reports fnfErr, so only
    // noErr counts as found.
    return FSMakeFSSpec(volume, kRootDirID, kDesktopDB, &db) == noErr &&
           FSMakeFSSpec(volume, kRootDirID, kDesktopDF, &df) == noErr;
}

void DeleteIfThere(const TFSSpec& file) {
    if (file.Exists()) UFSSpec::Delete(file, false);
}

int CompareIDItems(void* a, void* b) { return CompareFileIDs(static_cast<UInt32*>(a), static_cast<UInt32*>(b)); }

// Special files such as desktop databases are left out when folders are
// read; these are added on purpose.
class StNoFilter {
public:
    // The filter is off only while this object lives, and an exception turns it on again too. The
    // destructor sets it to 1 whatever it was before. Copying is barred because the first copy to
    // go would switch the filter back early.
    explicit StNoFilter(CISODir* dir) : fDir(dir) { fDir->FilterSpecialFiles(0); }
    ~StNoFilter() { fDir->FilterSpecialFiles(1); }
    StNoFilter(const StNoFilter&) = delete;
    StNoFilter& operator=(const StNoFilter&) = delete;

private:
    CISODir* fDir;
};

} // namespace

// The setting is kept in the root, so without a tree the answer is true and setting it has no
// effect.
bool CISOBuilder::GetUseEmptyDesktopFiles() {
    return fPrivate->fRoot ? fPrivate->fRoot->fUseEmptyDesktopFiles != 0 : true;
}

void CISOBuilder::SetUseEmptyDesktopFiles(bool useEmpty) {
    if (fPrivate->fRoot) fPrivate->fRoot->fUseEmptyDesktopFiles = useEmpty ? 1 : 0;
}

void CISOBuilder::FixupDesktopFiles(CArray& volumeRefs) {
    if (!fPrivate->fRoot) return;
    // Leftover entries go first, as AddHFSNode refuses a name already in the root with dupFNErr.
    // With no volume references the disc therefore ends up without desktop files.
    RemoveDesktopFiles();
    if (volumeRefs.GetNumItems() == 0) return;
    if (GetUseEmptyDesktopFiles()) {
        AddEmptyDesktopFiles();
        return;
    }
    tISOVolumeRef first;
    volumeRefs.GetArrayItem(&first, 1);
    // The first reference decides, then the builder's own Mac volume. If neither is set, or the
    // volume is remote, the system disk is used.
    short volume = first.vRefNum != 0 ? first.vRefNum : fPrivate->fMacRefNum;
    if (volume == 0 || UHFS::IsRemote(volume)) volume = kSystemVolume;
    FSSpec db, df;
    bool found = FindDesktopFiles(volume, db, df) || FindDesktopFiles(kSystemVolume, db, df);
    // A failed copy still leaves the disc with a pair, the empty one.
    if (!found || AddDesktopFiles(db, df) != noErr) AddEmptyDesktopFiles();
}

OSErr CISOBuilder::AddDesktopFiles(FSSpec& desktopDB, FSSpec& desktopDF) {
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return paramErr;
    bool copied = false;
    try {
        CArray ids(sizeof(UInt32), 1000);
        CFileIDCollector collector(ids, desktopDB.vRefNum);
        // Gathers the file IDs of the whole tree; together with the volume they tell the cleaning
        // which entries matter.
        Accept(collector, 0, 1);
        if (ids.GetNumItems() > 1) ids.SortArray(CompareIDItems);
        std::vector<UInt32> list(size_t(ids.GetNumItems()));
        // CArray counts from 1 and the vector from 0, so item 1 goes to list[0].
        for (long i = 1; i <= ids.GetNumItems(); ++i) ids.GetArrayItem(&list[size_t(i - 1)], i);
        CleanDesktopDatabase(desktopDB, list.data(), long(list.size()));
        copied = true;
        // RemoveDesktopFiles deletes a database from disk only if its parent is this folder, which
        // keeps it off files that are not the copy.
        fPrivate->fDesktopCopyFolder = UInt32(desktopDB.parID);

        OSErr err;
        {
            // The scope ends before the sort, so the filter is back on for everything that follows
            // the two additions.
            StNoFilter noFilter(root);
            err = AddHFSNode(0, TFSSpec(desktopDB), &DesktopDBName(), 0, nullptr, nullptr);
            if (err == noErr) err = AddHFSNode(0, TFSSpec(desktopDF), nullptr, 0, nullptr, nullptr);
            if (err == noErr) err = SetIsInvisible(0, DesktopDBName(), 1);
        }
        SortByMacNames(0, 0);
        if (err != noErr) RemoveDesktopFiles();
        return err;
    } catch (const LException& e) {
        // A copy that never reached the tree is not found by the root's
        // entry later: it goes now.
        if (copied && fPrivate->fRoot->FindMacName(DesktopDBName()) == 0) {
            DeleteIfThere(TFSSpec(desktopDB));
            fPrivate->fDesktopCopyFolder = 0;
        }
        return OSErr(e.GetErrorCode());
    }
}

// The resource files are called "Empty Desktop DB" and "Empty Desktop DF", so the names for the
// disc are passed explicitly. fDesktopCopyFolder is 0 after the removal and stays so, which keeps
// a later RemoveDesktopFiles from deleting the application's own resources.
OSErr CISOBuilder::AddEmptyDesktopFiles() {
    RemoveDesktopFiles();
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return paramErr;
    FSSpec db, df;
    if (UCarbon::GetResourceFSSpec(kEmptyDesktopDB, db) != noErr) return fnfErr;
    if (UCarbon::GetResourceFSSpec(kEmptyDesktopDF, df) != noErr) return fnfErr;
    OSErr err;
    {
        StNoFilter noFilter(root);
        err = AddHFSNode(0, TFSSpec(db), &DesktopDBName(), 0, nullptr, nullptr);
        if (err == noErr) err = AddHFSNode(0, TFSSpec(df), &DesktopDFName(), 0, nullptr, nullptr);
    }
    if (err == noErr) err = SetIsInvisible(0, DesktopDBName(), 1);
    if (err == noErr) err = SetIsInvisible(0, DesktopDFName(), 1);
    if (err != noErr) RemoveDesktopFiles();
    return err;
}

void CISOBuilder::RemoveDesktopFiles() {
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return;
    // The copy on disk is dealt with before the entries are removed, because the root's entry is
    // what tells where the copy lies.
    if (fPrivate->fDesktopCopyFolder != 0) {
        long index = root->FindMacName(DesktopDBName());
        tISONode* node = index > 0 ? root->GetNodePtr(index) : nullptr;
        if (node && (node->flagsC & kISONodeFileReference) && node->fileRef.parID == fPrivate->fDesktopCopyFolder) {
            FSSpec copy;
            root->GetFSSpec(index, &copy);
            DeleteIfThere(TFSSpec(copy));
        }
        fPrivate->fDesktopCopyFolder = 0;
    }
    // FindMacName gives 0 for a name that is not there, so a missing entry is passed over.
    for (const TCFString* name : {&DesktopDBName(), &DesktopDFName()})
        if (long index = root->FindMacName(*name)) root->RemoveNode(index);
    // Only an empty "Desktop Folder" goes. One with items stays, and so does a file of that name,
    // since it has no subdirectory.
    long folder = root->FindMacName(TCFString("Desktop Folder"));
    CISODir* desktopFolder = folder > 0 ? root->GetSubDir(folder) : nullptr;
    if (desktopFolder && desktopFolder->GetNumItems() == 0) root->RemoveNode(folder);
}
