/*
 * Puts the missing file's name into an alert and turns the answer into control flow: only choosing
 * to locate returns, while every other item unwinds the caller with the silent code.
 */
#include "src/contents/UMissingImage.h"

#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

bool UMissingImage::AskToLocate(CKavorSaver& saver, short reference) {
    UMessenger::ParamText(saver.GetFileReferenceName(reference), TCFString(), TCFString(), TCFString());
    switch (UMessenger::PresentAlert(kAlert, kStopOpeningItem)) {
    case kChooseImageItem:
        return true;
    case kStopOpeningItem:
        // Set before the throw, because nothing after it runs.
        saver.SetStopOpening(true);
        LException::Throw(kSilentErr);
    default:
        LException::Throw(kSilentErr);
    }
}
