/*
 * Runs the modal request for one disc and turns its outcome into a normal return or a silent
 * exception.
 */
#include "src/audio/drives/UGreatestHits.h"

#include "src/audio/drives/CGreatestHitsDLOG.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CStaticTextControl.h"

#include <memory>

void UGreatestHits::AskForDisc(unsigned long disc, const TCFString& prompt) {
    auto dialog = std::make_unique<CGreatestHitsDLOG>(disc);
    {
        // Covers only the building of the dialog; the prompt is filled in below only if it is a
        // CStaticTextControl.
        StStaticTextAsControls asControls;
        dialog->IDLOGDirector(kDiscDialogID, gApplication, false);
    }
    // The item's own text is the template: ^0 the disc, ^1 the track.
    if (auto* text = dynamic_cast<CStaticTextControl*>(dialog->FindViewByID(kPromptItem)))
        text->SetTitle(text->GetTitle().PlugParams(UTitlePool::GetDiscTitleAndArtist(disc), prompt));
    dialog->DoModalDialog(kCancelCommand);
    // The dialog also ends with the cancel command when the disc arrives, so the pool decides the
    // outcome, not the command.
    if (!UCDDriverPool::DiscIsOnline(disc)) LException::Throw(kSilentErr);
}
