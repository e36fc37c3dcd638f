/*
 * Holds the file's name in fFile and hands the work on disk to UFSSpec and TFSSpec. Close goes
 * through the virtual DoClose, so a subclass can supply its own closing there and still be reached
 * from here. Opening is left to subclasses.
 */
#include "src/foundation/files/CFile.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"

CFile::~CFile() {
    // The qualified call names this class's version, since the subclass parts are already
    // destroyed here.
    CFile::DoClose(false);
}

void CFile::Specify(const TCFString& name, short volume, unsigned long directory) {
    // Goes through the other overload so that alias resolution happens in one place.
    Specify(TFSSpec(volume, directory, name));
}

void CFile::Specify(const TFSSpec& spec) {
    fFile = spec;
    if (fResolveAlias) fFile = UFSSpec::ResolveAlias(fFile);
}

void CFile::SetResolveAlias(bool resolve) {
    fResolveAlias = resolve;
}

bool CFile::GetResolveAlias() {
    return fResolveAlias;
}

void CFile::ResolveFileAlias() {
    // Resolves whatever the flag says. fFile already names the target when the folder check
    // throws.
    fFile = UFSSpec::ResolveAlias(fFile);
    if (fFile.IsFolder()) LException::Throw(paramErr);
}

void CFile::Open(signed char) {
    LException::Throw(paramErr);
}

void CFile::Close() {
    DoClose(true);
}

bool CFile::IsOpen() {
    return false;
}

bool CFile::ExistsOnDisk() {
    return fFile.Exists();
}

TCFString CFile::GetName() {
    return fFile.GetName();
}

unsigned long CFile::GetFileType() {
    return fFile.GetFileType();
}

TFSSpec CFile::GetFSSpec() {
    return fFile;
}

void CFile::CreateNew(unsigned long creator, unsigned long type) {
    UFSSpec::CreateFile(fFile, creator, type);
}

void CFile::ThrowOut() {
    UFSSpec::Delete(fFile, true);
}

void CFile::ChangeName(const TCFString& name) {
    // The spec that Rename returns replaces the old one, so later calls reach the file under its
    // new name.
    fFile = UFSSpec::Rename(fFile, name);
}

void CFile::DoClose(unsigned char) {}
