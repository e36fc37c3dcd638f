// The Resource Manager: resources read from resource files in the classic
// fork layout, found through the chain of open resource files.
//
// The chain runs from the current resource file down through the files opened
// before it to the application's resource file at the bottom; GetResource and
// the other chain-wide calls search it in that order, the Get1 and Count1 calls
// only the current file. Every call leaves its outcome in ResError(), which is
// kept per thread; SetResLoad is per thread too. The chain itself is shared and
// guarded, so any thread may read resources.
//
// Resource handles are Memory Manager handles with the resource bit set. Give
// them back with ReleaseResource or DetachResource, never DisposeHandle.
// Changes reach the file at UpdateResFile or CloseResFile, which replace the
// whole fork at once (through a temporary file beside it), so a failed write
// leaves the file as it was.
//
// Status codes: resNotFound (-192) for a missing resource or a handle that is
// not a resource; resFNotFound (-193) for an unknown file reference number;
// addResFailed (-194), rmvResFailed (-196) and resAttrErr (-198) for changes a
// file or resource does not allow (a file opened read-only, a read-only map, a
// protected resource, a changed resource released before it was written, an
// id or type and id already taken); mapReadErr (-199) for a malformed fork.
#pragma once

#include "base/MacTypes.h"

OSErr ResError();

// ---- resource files ----

// Opens the resource file whose fork is the whole content of the file at
// path, as the current file on top of the chain. permission: 0 whatever is
// allowed, 1 read only, 2 or 3 (or 4) read and write (permErr when the file is
// not writable). eofErr for an empty file, mapReadErr for one that is not a
// resource fork. *refNum is -1 on failure.
OSErr OpenResourceFileAtPath(const char* path, SInt8 permission, short* refNum);
// Creates the file at path holding an empty resource map (or writes one into
// an existing empty file); dupFNErr when the file already holds something.
OSErr CreateResourceFileAtPath(const char* path);
// Opens the application's resource file read-only at the bottom of the chain,
// where it stays until the program ends: CloseResFile leaves it open. Opening
// another one replaces it. Answers its reference number, -1 on failure.
short OpenApplicationResFile(const char* path);

// The current file's reference number; 0 when no file is open.
short CurResFile();
// Makes a file current; 0 names the bottom of the chain.
void UseResFile(short refNum);
// Writes the file's changes, then closes it and disposes of its resources'
// handles; the file below it becomes current when it was current.
void CloseResFile(short refNum);
// Writes the file's changes, if there are any.
void UpdateResFile(short refNum);
short GetResFileAttrs(short refNum);
void SetResFileAttrs(short refNum, short attrs);

// ---- reading resources ----

// Whether the calls below read the data; when off they answer empty handles
// that LoadResource fills.
void SetResLoad(Boolean load);
void LoadResource(Handle theResource);

Handle GetResource(ResType theType, short theID);
Handle Get1Resource(ResType theType, short theID);
// Names compare without regard to ASCII case.
Handle GetNamedResource(ResType theType, ConstStr255Param name);
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
// index counts from 1 over the resources of the type in the searched files.
Handle GetIndResource(ResType theType, short index);
Handle Get1IndResource(ResType theType, short index);
short CountResources(ResType theType);
short Count1Resources(ResType theType);
short Count1Types();
void Get1IndType(ResType* theType, short index);

// 'STR ' id as a length-prefixed string.
StringHandle GetString(short stringID);
// Item index (from 1) of 'STR#' strListID; an empty string when the list or
// the item is missing.
void GetIndString(Str255 theString, short strListID, short index);

// ---- resource handles ----

void GetResInfo(Handle theResource, short* theID, ResType* theType, Str255 name);
// A null name keeps the name; an empty one removes it.
void SetResInfo(Handle theResource, short theID, ConstStr255Param name);
short GetResAttrs(Handle theResource);
// Sets every attribute but resChanged (which ChangedResource sets).
void SetResAttrs(Handle theResource, short attrs);
long GetResourceSizeOnDisk(Handle theResource);
long GetMaxResourceSize(Handle theResource);
// The reference number of the file the resource belongs to; -1 for a handle
// that is not a resource.
short HomeResFile(Handle theResource);
void ReleaseResource(Handle theResource);
// The handle stays with the caller as an ordinary handle.
void DetachResource(Handle theResource);

// ---- changing resources ----

// The handle becomes resource theType theID of the current file.
void AddResource(Handle theData, ResType theType, short theID, ConstStr255Param name);
void ChangedResource(Handle theResource);
// Takes a changed resource's data as it stands now; the file is written at
// the next update.
void WriteResource(Handle theResource);
// Removes a resource of the current file; its handle becomes an ordinary
// handle that the caller disposes of.
void RemoveResource(Handle theResource);
// An id of at least 128 that no resource of the type uses in the current file
// (Unique1ID) or in the files of the chain (UniqueID).
short Unique1ID(ResType theType);
short UniqueID(ResType theType);
