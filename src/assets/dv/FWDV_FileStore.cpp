/*
 * Backs a store with a file on disk, through a CBigFile that each store opens for itself.
 * Constructors make the file where needed and open it by way of OpenMade, which throws on failure.
 * The read, write and length calls instead return a status code, since Status turns a thrown
 * LException into its code.
 */
#include "src/assets/dv/FWDV_FileStore.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"

namespace {

constexpr unsigned long kCreator = 'TVOD';
constexpr unsigned long kRawDVType = 'dvc!';

// The store answers status codes: what the file throws becomes one.
template <typename Action> int Status(Action&& action) {
    try {
        action();
        return 0;
    } catch (const LException& e) {
        return int(e.GetErrorCode());
    }
}

} // namespace

FWDV_FileStore::FWDV_FileStore(const TFSSpec& spec) : FWDV_Store(nullptr, 0, 0), fSpec(spec) {
    bool created = false;
    if (!fSpec.Exists()) {
        UFSSpec::CreateFile(fSpec, kCreator, kRawDVType);
        created = true;
    }
    OpenMade(created);
}

FWDV_FileStore::FWDV_FileStore() : FWDV_Store(nullptr, 0, 0), fSpec(UFSSpec::TempFileSpec(0)), fDelete(true) {
    UFSSpec::CreateFile(fSpec, kCreator, kRawDVType);
    OpenMade(true);
}

// The copy opens the same file anew. fDelete is not copied and stays false, so the file does not
// vanish with a copy.
FWDV_FileStore::FWDV_FileStore(const FWDV_FileStore& other) : FWDV_Store(other), fSpec(other.fSpec) {
    OpenMade(false);
}

void FWDV_FileStore::OpenMade(bool created) {
    if (int code = DoOpen()) {
        // Only a file made by this constructor is removed again; one that existed before is left
        // alone.
        if (created) UFSSpec::Delete(fSpec, false);
        LException::Throw(code);
    }
}

FWDV_FileStore::~FWDV_FileStore() {
    // Closed before the delete, so that this store no longer holds the file open.
    DoClose();
    if (fDelete) UFSSpec::Delete(fSpec, false);
}

TRackPtr<CRack> FWDV_FileStore::Dup() const { return TRackPtr<CRack>(new FWDV_FileStore(*this)); }

// A file open for writing elsewhere (by the store this one copies) is
// opened for reading: the file system takes one writer only.
int FWDV_FileStore::DoOpen() {
    const int status = Status([&] {
        fFile = std::make_unique<CBigFile>(fSpec, false);
        try {
            fFile->Open(fsRdWrPerm);
        } catch (const LException& e) {
            if (e.GetErrorCode() != opWrErr) throw;
            fFile->Open(fsRdPerm);
        }
        // The length comes from the file itself and replaces the zero or copied value given to the
        // base.
        fLength = fFile->GetLength();
    });
    // A file that opened but would not tell its length is let go too, so fFile is set only after
    // full success.
    if (status) fFile.reset();
    return status;
}

int FWDV_FileStore::DoClose() {
    if (!fFile) return 0;
    const int status = Status([&] { fFile->Close(); });
    fFile.reset();
    return status;
}

int FWDV_FileStore::DoRead(void* buffer, const Int64& offset, const Int64& length) {
    if (!fFile) return -50;
    return Status([&] { fFile->Read(buffer, long(length.Value()), offset); });
}

int FWDV_FileStore::DoWrite(const void* buffer, const Int64& offset, const Int64& length) {
    if (!fFile) return -50;
    return Status([&] { fFile->Write(const_cast<void*>(buffer), long(length.Value()), offset); });
}

int FWDV_FileStore::DoSetEOF(const Int64& eof) {
    if (!fFile) return -50;
    return Status([&] { fFile->SetLength(eof); });
}
