/*
 * Switches the Resource Manager to a file's fork and back; the old current file is noted before
 * opening, because opening changes it.
 */
#include "src/images/formats/ImageResourceFiles.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"

StImageResourceFile::StImageResourceFile(const TFSSpec& file) : fSaved(CurResFile()) {
    FSRef ref = file.GetFSRef();
    fRefNum = FSOpenResFile(&ref, fsRdPerm);
    if (fRefNum == -1) {
        OSErr err = ResError();
        LException::Throw(err ? err : resFNotFound);
    }
    UseResFile(fRefNum);
}

StImageResourceFile::~StImageResourceFile() {
    // Closing the current file makes another one current, so the restore comes last.
    CloseResFile(fRefNum);
    UseResFile(fSaved);
}
