/*
 * Opens a file's resource fork through the Resource Manager and keeps its reference number in
 * fRefNum, where 0 means closed. The inherited Close ends in DoClose, which the destructor also
 * calls with errors ignored. CreateNew makes the fork but does not open it; Open must follow.
 */
#include "src/foundation/files/CResFile.h"

#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"

#include <vector>

CResFile::~CResFile() {
    CResFile::DoClose(false);
}

void CResFile::Open(signed char permission) {
    FSRef ref = fFile.GetFSRef();
    short refNum = FSOpenResFile(&ref, permission);
    if (refNum == -1) {
        fRefNum = 0;
        // Throws the Resource Manager's own error if it has one. The next line covers a failure
        // that left no error behind, so Open never returns normally without a fork.
        FailResError();
        LException::Throw(resFNotFound);
    }
    fRefNum = refNum;
}

bool CResFile::IsOpen() {
    return fRefNum != 0;
}

void CResFile::DoClose(unsigned char failOnError) {
    if (fRefNum <= 0) return;
    CloseResFile(fRefNum);
    // Cleared before the flush can fail, so a second close does nothing.
    fRefNum = 0;
    OSErr err = FlushVol(nullptr, fFile.GetVolume());
    if (failOnError) FailOSErr(err);
}

void CResFile::MakeCurrent() {
    UseResFile(fRefNum);
    FailResError();
}

bool CResFile::HasResFork() {
    // Judged by the length of the resource fork on disk, so the file need not be open.
    return UFSSpec::GetLength(fFile, true) != Int64(0);
}

void CResFile::Update() {
    UpdateResFile(fRefNum);
    FailResError();
    // Flushing must come second: the volume can only write out what UpdateResFile has already put
    // into the file.
    FailOSErr(FlushVol(nullptr, fFile.GetVolume()));
}

void CResFile::CreateNew(unsigned long creator, unsigned long type) {
    // An existing file keeps its data fork, creator and type; only the resource fork is added.
    if (!fFile.Exists()) CFile::CreateNew(creator, type);
    FSRef parent = fFile.GetParentFSRef();
    TCFString name = fFile.GetName();
    std::vector<UniChar> units(size_t(name.Length()));
    if (!units.empty()) name.Unicode(name.Length(), units.data());
    FSCreateResFile(&parent, units.size(), units.data(), kFSCatInfoNone, nullptr, nullptr, nullptr);
    FailResError();
}
