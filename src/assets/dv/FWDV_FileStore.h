// A store that is a whole file: the raw DV file of one import.
#pragma once

#include "src/assets/dv/FWDV_Store.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CBigFile;

class FWDV_FileStore : public FWDV_Store {
public:
    // The file is made when it does not exist; a failure to open it throws.
    explicit FWDV_FileStore(const TFSSpec& spec);
    // A new temporary file, deleted with the store.
    FWDV_FileStore();
    FWDV_FileStore(const FWDV_FileStore& other);
    ~FWDV_FileStore() override;

    TRackPtr<CRack> Dup() const override;
    TFSSpec GetFSSpec() const { return fSpec; }
    int DoOpen();
    int DoClose();
    void SetDeleteOnClose(bool erase) { fDelete = erase; }
    bool GetDeleteOnClose() const { return fDelete; }

protected:
    int DoRead(void* buffer, const Int64& offset, const Int64& length) override;
    int DoWrite(const void* buffer, const Int64& offset, const Int64& length) override;
    int DoSetEOF(const Int64& eof) override;

private:
    void OpenMade(bool created);

    TFSSpec fSpec;
    std::unique_ptr<CBigFile> fFile;
    bool fDelete = false;
};
