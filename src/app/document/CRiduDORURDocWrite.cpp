// The write road, the other write targets and the recorder menu come with
// the writing of discs; until then each is refused with -50.
#include "src/app/document/CRiduDORURDoc.h"

#include "src/foundation/core/Fail.h"

bool CRiduDORURDoc::CheckCanWrite() { Fail(paramErr); }

bool CRiduDORURDoc::IsReadyToWrite() { Fail(paramErr); }

bool CRiduDORURDoc::PrepareToWrite(bool /*serverWrite*/) { Fail(paramErr); }

short CRiduDORURDoc::WaitForDisc(bool /*serverWrite*/) { Fail(paramErr); }

short CRiduDORURDoc::CheckDisk() { Fail(paramErr); }

void CRiduDORURDoc::WriteCD(tWriteOptions* /*options*/) { Fail(paramErr); }

OSStatus CRiduDORURDoc::DoWrite(tWriteOptions* /*options*/, bool /*serverWrite*/, const TCFString& /*settings*/) {
    return paramErr;
}

void CRiduDORURDoc::DoCancelBurn() { Fail(paramErr); }

void CRiduDORURDoc::DisableUIForWriting() { Fail(paramErr); }

void CRiduDORURDoc::EnableUIAfterWriting() { Fail(paramErr); }

void CRiduDORURDoc::DoMountDiscImage() { Fail(paramErr); }

void CRiduDORURDoc::DoSaveAsImage(TFSSpec& /*file*/, bool /*internal*/) { Fail(paramErr); }

void CRiduDORURDoc::DoSizzlevoireBurn(CSizzlevoireRecorder* /*remote*/) { Fail(paramErr); }

void CRiduDORURDoc::DoWriteToTape(DeviceRef& /*device*/, unsigned char /*flag*/) { Fail(paramErr); }

void CRiduDORURDoc::DoWriteToSCSIDisk(DeviceRef& /*device*/, unsigned char /*flag*/) { Fail(paramErr); }

OSStatus CRiduDORURDoc::AcquireRecorder(bool /*withMessage*/) { return paramErr; }

// No write acquires the recorder yet, so there is none to give back.
void CRiduDORURDoc::ReleaseRecorder() {}
