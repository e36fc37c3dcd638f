// Headless, nobody sees these dialogs: the interaction policy answers them;
// a presenter with a display shows its own. A user who cancels leaves the
// settings as they were and the session's error at kPMCancel; the call itself
// succeeds.
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/printing/PrintObjects.h"

using namespace printing;

namespace {
const DialogPresenter* sPresenter = nullptr;
} // namespace

void printing::SetDialogPresenter(const DialogPresenter* presenter) { sPresenter = presenter; }

OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsFormat(format) || !accepted) return Note(session, kPMInvalidParameter);
    OSStatus answer = sPresenter ? sPresenter->pageSetup() : CurrentInteractionPolicy().AnswerPageSetup();
    *accepted = answer == noErr;
    if (!*accepted) session->error = kPMCancel;
    return kPMNoError;
}

OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted) {
    if (!IsSession(session)) return kPMInvalidPrintSession;
    if (!IsSettings(settings) || !IsFormat(format) || !accepted) return Note(session, kPMInvalidParameter);
    PrintChoices choices{settings->firstPage, settings->lastPage, settings->copies, settings->outputPath};
    OSStatus answer = sPresenter ? sPresenter->print(choices) : CurrentInteractionPolicy().AnswerPrint(choices);
    *accepted = answer == noErr;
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
