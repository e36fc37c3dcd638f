/*
 * Swaps a dialog's placeholder item for a caption once, then refills two such captions whenever
 * the tree is counted again. The captions stay with the dialog's views; the counts live in the
 * caller's summary record.
 */
#include "src/ui/volumedialogs/VolumeSummary.h"

#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/Fonts.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/views/CPane.h"
#include "src/ui/iteminfo/CInfoSheet.h"
#include "src/ui/progress/CCaption.h"

namespace {

constexpr short kPlainStyle = 0, kOrMode = 1;

} // namespace

CCaption* MakeSummaryCaption(CDirector& dialog, long item, short size, bool themed) {
    // A missing item, or one that is no pane, fails here before the dialog has been changed.
    auto* place = FailNIL(dynamic_cast<CPane*>(dialog.FindViewByID(item)));
    short width = 0, height = 0;
    place->GetLengths(&width, &height);
    short h = short(place->GetHPlace()), v = short(place->GetVPlace());
    CView* enclosure = place->GetEnclosure();
    CBureaucrat* supervisor = place->GetSupervisor();
    // Place, enclosure and supervisor are read before the placeholder goes; the caption then takes
    // over its ID, so later lookups of the item find the caption.
    delete place;
    auto* caption = new CCaption;
    caption->ICaption(enclosure, supervisor, width, height, h, v, sizFIXEDLEFT, sizFIXEDBOTTOM);
    caption->SetID(item);
    caption->SetTextInfo(applFont, size, kPlainStyle, kOrMode);
    caption->SetPmTextColor(CCaption::kNoColor, CCaption::kNoColor);
    if (themed) caption->SetThemeFontID(kThemeSmallSystemFont);
    return caption;
}

long ShowTreeSummary(CISOBuilder& builder, tISOTreeInfo& summary, CCaption* items, CCaption* size,
                     bool macNames) {
    builder.GetApproximateNumSectors(&summary);
    items->SetDescriptor(CInfoSheet::FormatFileCount(summary, macNames));
    size->SetDescriptor(CInfoSheet::FormatDirectorySize(summary));
    return builder.GetNumSectors();
}
