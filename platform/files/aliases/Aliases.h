// The Alias Manager: records that find an item again after it has moved, and
// alias files.
//
// An alias record here is this system's own, versioned and big-endian: after
// the classic header (userType, aliasSize) it keeps the target's absolute
// path, its path from the folder of the document the alias was made for (when
// both are on one volume), its volume's name and UUID, its path inside the
// volume, and its name. Resolution tries, in order: the path from the
// document (when one is given), the absolute path, then the same place on the
// volume of that UUID and on a volume of that name, wherever it is mounted.
//
// Alias files are symbolic links; resolving one follows a chain of at most 10.
#pragma once

#include "files/Files.h"

// The record is kept big-endian (it travels in documents), so its header is
// read and written through the calls below, never as fields.
struct AliasRecord {
    UInt8 hidden[6];
};
using AliasPtr = AliasRecord*;
using AliasHandle = AliasRecord**;

enum : unsigned long {
    kResolveAliasFileNoUI = 0x00000001,
    kResolveAliasTryFileIDFirst = 0x00000002,
};

Size GetAliasSize(AliasHandle alias);
OSType GetAliasUserType(AliasHandle alias);
void SetAliasUserType(AliasHandle alias, OSType userType);

// fromFile may be null; target must exist.
OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias);
OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias);
// fnfErr when the target cannot be found; wasChanged when it was found
// elsewhere than where the record says.
OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, Boolean* wasChanged);
OSErr FSResolveAliasWithMountFlags(const FSRef* fromFile, AliasHandle inAlias, FSRef* target,
                                   Boolean* wasChanged, unsigned long mountFlags);
OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias);
OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target, Boolean* wasChanged);

// The names an alias record keeps, without looking for its target (so they can
// name a missing item): the target's and its volume's; either may be null.
// -50 for a handle that is not an alias record.
OSErr FSCopyAliasInfo(AliasHandle alias, HFSUniStr255* targetName, HFSUniStr255* volumeName);

OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag);
// Replaces theRef by the target of the alias file it names (of the last one
// of a chain when resolveAliasChains); an item that is not an alias file is
// left as it is. fnfErr when a target is missing or the chain is longer
// than 10.
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased);
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                       Boolean* wasAliased, unsigned long mountFlags);
OSErr ResolveAliasFile(FSSpec* theSpec, Boolean resolveAliasChains, Boolean* targetIsFolder,
                       Boolean* wasAliased);
