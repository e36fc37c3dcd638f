// Nobody sees these dialogs: the interaction policy answers them. A user who
// cancels leaves the settings as they were and the session's error at
// kPMCancel; the call itself succeeds.
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/printing/PrintObjects.h"

using namespace printing;

OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsFormat(format) || !accepted) return Note(session, kPMInvalidParameter);
    *accepted = CurrentInteractionPolicy().AnswerPageSetup() == noErr;
    if (!*accepted) session->error = kPMCancel;
    return kPMNoError;
}

OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsSettings(settings) || !IsFormat(format) || !accepted) return Note(session, kPMInvalidParameter);
    PrintChoices choices{settings->firstPage, settings->lastPage, settings->copies, settings->outputPath};
    *accepted = CurrentInteractionPolicy().AnswerPrint(choices) == noErr;
    if (!*accepted) {
        session->error = kPMCancel;
        return kPMNoError;
    }
    settings->firstPage = choices.firstPage;
    settings->lastPage = choices.lastPage;
    settings->copies = choices.copies;
    settings->outputPath = choices.path;
    return PMSessionValidatePrintSettings(session, settings, nullptr);
}
