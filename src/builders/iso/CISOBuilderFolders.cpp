// Adding items of mounted volumes to an ISO builder's tree.
#include "src/builders/iso/CISOBuilder.h"

#include "files/MoreFilesExtras.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"

// Hands the notes over by swapping with the lists just cleared, so the root is left with empty
// ones and each note is given out once. Without a tree both lists come back empty.
void CISOBuilder::TakeReadNotes(TFSSpecList& leftOut, TFSSpecList& unfollowedLinks) {
    leftOut.clear();
    unfollowedLinks.clear();
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return;
    leftOut.swap(root->fLeftOutItems);
    unfollowedLinks.swap(root->fUnfollowedLinks);
}

// Without a tree the item must be a folder and becomes the root, and dir is not looked at.
// Otherwise it goes into dir.
OSErr CISOBuilder::AddHFSNode(UInt32 dir, const TFSSpec& item, const TCFString* name, unsigned char recursive,
                              TFSSpecList* unresolved, TCFString* usedName) {
    BumpWriteCount();
    if (item.GetVolume() == 0) return paramErr;
    TCFString entryName = (name && !name->IsEmpty()) ? *name : item.GetName();
    const unsigned char aliasOption = fPrivate->fResolveAliasOption;
    const short macVolume = fPrivate->fMacRefNum;

    FSSpec spec = item.GetFSSpec();
    if (aliasOption != 0) {
        Boolean isFolder = false, wasAliased = false;
        // Follows chains of aliases but does not mount volumes to reach a target. On failure the
        // item as passed in, not the half-resolved spec, is noted.
        if (OSErr err = ResolveAliasFileMountOption(&spec, true, &isFolder, &wasAliased, false)) {
            if (unresolved) unresolved->push_back(item);
            return err;
        }
        // Option 1 takes the target's name, even over a name the caller gave; other options keep
        // the entry name.
        if (wasAliased && aliasOption == 1) entryName = TFSSpec(spec).GetName();
    }
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(&spec, &ref)) return err;
    FSCatalogInfo info;
    HFSUniStr255 unicodeName;
    if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, &unicodeName, &spec, nullptr)) return err;
    const bool folder = info.nodeFlags & kFSNodeIsDirectoryMask;

    if (!fPrivate->fRoot) {
        if (!folder) return paramErr;
        auto* root = new CISORootDir(info, spec, TCFString(unicodeName));
        fPrivate->fRoot = root;
        if (recursive)
            root->ParseAll(aliasOption, macVolume, unresolved);
        else
            root->Parse(aliasOption, macVolume, unresolved);
        // The root was made with its name on the volume; this puts the chosen entry name in its
        // place.
        root->SetMacName(entryName, 0);
    } else {
        CISODir* d = FindDir(dir, true);
        if (!d) return paramErr;
        if (d->FindMacName(entryName)) return dupFNErr;
        long index = d->AddHFSPlusNode(spec, info, unicodeName, entryName.StringRef(), aliasOption, macVolume,
                                       unresolved, 0);
        if (index == 0) return fnfErr;
        if (CISODir* sub = d->GetSubDir(index)) {
            // Option 0 leaves aliases unresolved in what is read below a bundle.
            unsigned char option = d->IsBundle(0) ? 0 : aliasOption;
            if (recursive)
                sub->ParseAll(option, macVolume, unresolved);
            else
                sub->Parse(option, macVolume, unresolved);
        }
    }
    // Set on success only; it tells the caller which name was used after defaults and aliases.
    if (usedName) *usedName = entryName;
    return noErr;
}
