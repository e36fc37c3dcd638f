/*
 * Detects a DVD-Video tree and drives its formatting. One layout manager is shared by the video
 * manager formatter and a short-lived formatter per title set, so its running total carries on
 * from one to the next. The bad file set failure goes to the user; other failures pass through.
 */
#include "src/builders/dvdvideo/UDVDVideoFormatter.h"

#include "src/builders/dvdvideo/CVideoLayoutManager.h"
#include "src/builders/dvdvideo/CVideoManagerFormatter.h"
#include "src/builders/dvdvideo/CVideoTitleFormatter.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/disc/chunks/StCanFailAllocation.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

namespace {
constexpr short kMaxTitleSets = 99;
constexpr short kStopItem = 2;
constexpr OSErr kCancelled = 1;
} // namespace

bool UDVDVideoFormatter::IsDVDVideo(CISOBuilder* builder, unsigned long* dirID) {
    CISORootDir* root = builder->GetRoot();
    if (!root) return false;
    UInt32 dir = 0;
    long index = 0;
    if (builder->ResolvePath(root->GetID(), TCFString("VIDEO_TS:VIDEO_TS.IFO"), &dir, &index) != noErr || index < 1)
        return false;
    if (dirID) *dirID = dir;
    return true;
}

bool UDVDVideoFormatter::IsDVDVideoOnly(CISOBuilder* builder) {
    if (!IsDVDVideo(builder, nullptr)) return false;
    CISORootDir* root = builder->GetRoot();
    long count = root->GetNumItems();
    // VIDEO_TS is known to be one of the items, so a second one must be AUDIO_TS.
    return count == 1 || (count == 2 && root->FindMacName(TCFString("AUDIO_TS")) > 0);
}

void UDVDVideoFormatter::FormatDVDVideo(CISOBuilder* builder) {
    if (!IsDVDVideo(builder, nullptr)) return;
    try {
        Format(builder);
    } catch (const LException& e) {
        if (e.GetErrorCode() != kBadFileSet) throw;
        if (UMessenger::PresentAlert(kBadFileSetAlert, kStopItem) != kContinueItem) Fail(kCancelled);
    }
}

void UDVDVideoFormatter::Format(CISOBuilder* builder) {
    StCanFailAllocation canFail;
    CVideoLayoutManager manager(builder);
    CVideoManagerFormatter video(builder, &manager);
    video.Format();
    short titleSets = video.GetNumVideoTitleSets();
    if (titleSets > kMaxTitleSets) Fail(kBadFileSet);
    for (short i = 1; i <= titleSets; ++i) {
        // The total must be read before the title set is placed: it is then the set's first
        // sector.
        video.SetVideoTitleStart(i, manager.GetTotal());
        CVideoTitleFormatter(builder, &manager, i).Format();
    }
    // The backup made in Format predates the title set starts written in the loop.
    video.FinalizeFormat();
}
