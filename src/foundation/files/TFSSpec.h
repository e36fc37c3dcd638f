// The program's reference to a file or folder: a volume, a directory id and a
// Unicode name, so it can name an item that does not exist yet. Two forms:
// the file form (volume, parent directory, name) and the folder form (volume,
// the folder's own id, empty name); an existing folder is always brought into
// the folder form, the root of a volume being (volume, 2, empty).
//
// The reference keeps the FSRef of its directory once it has needed it (a file
// reference made from an FSRef has it from the start). That
// cache is dropped whenever the volume or directory changes; a copy made by
// the copy constructor starts without it, an assignment takes it along.
// A TFSSpec belongs to one thread at a time: const calls fill the cache.
#pragma once

#include "corefoundation/CFURL.h"
#include "files/Files.h"
#include "src/foundation/text/TCFString.h"

#include <string>

class TFSSpec {
public:
    TFSSpec();
    TFSSpec(const TFSSpec& other);
    TFSSpec(const FSRef& ref);
    TFSSpec(const FSRef& parent, const TCFString& name);
    TFSSpec(short volume, unsigned long directory, const TCFString& name);
    // The folder (volume, directory), kept as given when it cannot be found.
    TFSSpec(short volume, unsigned long directory);
    TFSSpec(const FSSpec& spec);
    TFSSpec(const __CFURL* url);
    // A URL ("scheme://...") or a POSIX path in UTF-8.
    TFSSpec(const char* text);

    TFSSpec& operator=(const TFSSpec& other);

    void InitFromFSRef(const FSRef& ref);
    void InitFromParentRefAndName(const FSRef& parent, const TCFString& name);
    // Brings an existing item into its canonical form: a folder into the
    // folder form, a file's name into its spelling on disk.
    void Normalize();

    OSErr GetParIDFSRef(FSRef& ref) const;
    bool GetFSRef(FSRef& ref) const;
    // Throws -43 when the item is missing.
    FSRef GetFSRef() const;
    FSRef GetParentFSRef() const;
    // A missing item's name is cut to 31 bytes.
    FSSpec GetFSSpec() const;

    short GetVolume() const { return fVolume; }
    UInt32 GetNodeID() const;
    TCFString GetName() const;
    TCFString GetDisplayName() const;
    TCFString GetFullPath(CFURLPathStyle style) const;
    // The path as the file system spells it, byte for byte (names need not
    // be UTF-8 there); empty when the item cannot be named.
    std::string GetPosixPath() const;
    OSType GetFileType() const;
    UTCDateTime GetModificationDate() const;
    bool IsValid() const { return fDirectory != 0; }
    bool Exists() const;
    bool IsFolder() const;
    bool IsVolume() const;
    bool IsInvisible() const;
    bool IsBundle() const;

    // Names a sibling (file form) or an item inside the folder (folder form).
    void SetName(const TCFString& name);

    bool operator==(const TFSSpec& other) const;
    bool operator!=(const TFSSpec& other) const { return !(*this == other); }

    // A debugging hook; it prints nothing.
    void DebugPrintSpec(char*) const {}

private:
    void Set(short volume, UInt32 directory, const TCFString& name);
    bool IsFolderForm() const { return fName.IsEmpty(); }
    // The catalog information of the existing item; false when it is missing.
    bool CatalogInfo(FSCatalogInfoBitmap which, FSCatalogInfo& info) const;
    CFURLRef CopyURL() const;
    void InitFromURL(CFURLRef url);
    void InitFromPath(const char* path);

    short fVolume = 0;
    UInt32 fDirectory = 0;
    TCFString fName;
    mutable FSRef fParentRef{};
    mutable bool fParentRefValid = false;
};
