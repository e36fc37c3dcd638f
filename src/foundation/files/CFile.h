// The root of the file objects: one file named by a TFSSpec, with naming,
// alias resolution, creation, deletion and renaming. A plain CFile opens
// nothing; CResFile and CBigFile open a fork.
#pragma once

#include "src/foundation/files/TFSSpec.h"

class CFile {
public:
    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual void Specify(const TCFString& name, short volume, unsigned long directory);
    // With the resolve-alias flag set, an alias file is replaced by its target.
    virtual void Specify(const TFSSpec& spec);
    virtual void SetResolveAlias(bool resolve);
    virtual bool GetResolveAlias();
    // -50 when the target is a folder.
    virtual void ResolveFileAlias();
    // -50: a plain file object has nothing to open.
    virtual void Open(signed char permission);
    virtual void Close();
    virtual bool IsOpen();
    virtual bool ExistsOnDisk();
    virtual TCFString GetName();
    virtual unsigned long GetFileType();
    virtual TFSSpec GetFSSpec();
    virtual void CreateNew(unsigned long creator, unsigned long type);
    virtual void ThrowOut();
    virtual void ChangeName(const TCFString& name);
    virtual void DoClose(unsigned char failOnError);

protected:
    TFSSpec fFile;
    bool fResolveAlias = true;
};
