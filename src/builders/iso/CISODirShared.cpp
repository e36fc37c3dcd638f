// Files of an ISO tree that also lie on the Mac volume of a hybrid disc
// (common data) are written once, in the Mac volume; their ISO records point
// there.
#include "src/builders/hfs/CHFSResolver.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISORootDir.h"

// Handles the files of this directory marked as common data. The parent directory ID and the file
// name identify each file to the resolver, whose sectors and lengths replace those in the node.
void CISODir::ResolveSharedData(CHFSResolver& resolver, unsigned char withResources) {
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        if (node.subdirectory || !(node.flagsC & kISONodeCommonData)) continue;
        const long parentID = long(node.fileRef.parID);
        // Forks are looked up only if the caller wants them; the builder passes its Apple
        // extensions setting.
        if (withResources && node.resourceLength > 0) {
            long sector = 0, length = 0;
            resolver.GetResForkInfo(parentID, node.fileRef.name, &sector, &length);
            node.resourceStart = UInt32(sector);
            node.resourceLength = SInt32(length);
        }
        // An empty data fork has no sectors to point at, so its node is left alone.
        if (node.dataLength > 0) {
            long sector = 0;
            Int64 length = node.dataLength;
            resolver.GetDataForkInfo(parentID, node.fileRef.name, &sector, &length);
            node.dataStart = UInt32(sector);
            node.dataLength = length;
        }
    }
}

void CISODir::ResolveSharedDataAll(CHFSResolver& resolver, unsigned char withResources) {
    ResolveSharedData(resolver, withResources);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->ResolveSharedDataAll(resolver, withResources);
}

// Returns false and changes nothing if the tree refers to no Mac files. Otherwise it resolves the
// whole tree from the root and then takes the number of Mac sectors from the resolver.
bool CISOBuilder::ResolveSharedData(CHFSResolver& resolver) {
    if (!HasMacReferences()) return false;
    fPrivate->fRoot->ResolveSharedDataAll(resolver, fPrivate->fUseAppleExtensions);
    fPrivate->fSharedSectors = resolver.GetNumMacSectors();
    return true;
}
