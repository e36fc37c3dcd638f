/*
 * Runs a file chooser with an instance of this class as its filter, so that only sheets and images
 * whose partner is found on disk are accepted.
 */
#include "src/contents/bincue/CBinCueFilter.h"

#include "src/contents/bincue/CCueInfo.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/navigation/UNavigation.h"

namespace {
constexpr short kChooserPrompt = 165;
}

bool CBinCueFilter::FileAccepted(const TFSSpec& spec, const FInfo&) {
    // Passing true demands the partner, but the sheet is not fully parsed here, so an accepted
    // file can still fail when it is opened.
    return CCueInfo::IsValidCueSpec(spec, true) || CCueInfo::IsValidBinSpec(spec, true);
}

TFSSpec CBinCueFilter::ChooseFile() {
    CBinCueFilter filter;
    TCFString prompt(kChooserPrompt, -1);
    TFSSpec file;
    if (!UNavigation::AskChooseAnyFile(file, nullptr, 0, &prompt, &filter, nullptr, false))
        LException::Throw(kSilentErr);
    return file;
}
