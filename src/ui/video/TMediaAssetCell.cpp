/*
 * Fills one table row from its asset. BindSubviews sets the resizing rules and a placeholder
 * picture; UpdateCell then copies the texts, preview and row number from the asset and makes the
 * texts editable with the table as their client. Double clicks and the edit button lead to the
 * asset's editor. Subviews are looked up by ID at each use, and most uses pass over one that is
 * absent.
 */
#include "src/ui/video/TMediaAssetCell.h"

#include "src/assets/model/KavorMediaAsset.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/inline/CInlineText.h"
#include "src/hiview/inline/SInlineParams.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/ui/video/TMediaAssetTable.h"

namespace {
// The order matters: place 0 holds the view of description 1, and so on.
constexpr OSType kDescriptionIDs[] = {TMediaAssetCell::kTitleID, TMediaAssetCell::kDetail1ID,
                                      TMediaAssetCell::kDetail2ID};
} // namespace

TMediaAssetCell::TMediaAssetCell(HIViewRef view) : TTableViewCell(view) {}

CHIView TMediaAssetCell::Subview(OSType id) const {
    return GetCHIView().FindSubviewByID(id, 0, false);
}

CHIView TMediaAssetCell::GetDescriptionView(long index) const {
    // Indexes count from 1; 0 or 4 gives a null view, not a read outside the array.
    return index >= 1 && index <= 3 ? Subview(kDescriptionIDs[index - 1]) : CHIView();
}

KavorMediaAsset* TMediaAssetCell::GetMediaAsset() {
    auto* asset = static_cast<KavorMediaAsset*>(GetCellData());
    if (!asset) LException::Throw('nilP');
    return asset;
}

// The texts and the button keep to the right edge as the table widens.
void TMediaAssetCell::BindSubviews() {
    if (CHIView edit = Subview(kEditID); !edit.IsNull()) edit.Bind(HIViewBinder::kBindRight, 0);
    for (OSType id : kDescriptionIDs)
        if (CHIView text = Subview(id); !text.IsNull()) text.Bind(0, HIViewBinder::kGrowWidth);
    CHIView picture = Subview(kPictureID);
    // A missing view or one of another class gives null here, and the placeholder is left out.
    if (auto* z6 = picture.IsNull() ? nullptr : dynamic_cast<Z6Picture*>(picture.GetTViewPlus(false)))
        z6->SetImage(UCGImagePool::GetImage(TCFString(kPlaceholderImage)), true, true, false);
}

void TMediaAssetCell::UpdateCell() {
    auto* asset = static_cast<KavorMediaAsset*>(GetCellData());
    // A row without an asset keeps what it shows; unlike GetMediaAsset, this does not throw.
    if (!asset) return;
    for (long index = 1; index <= 3; ++index) {
        CHIView text = GetDescriptionView(index);
        if (text.IsNull()) continue;
        text.SetStaticText(asset->GetAssetDescription(index));
        MakeEditable(text, index);
    }
    ShowPicture(*asset);
    UpdateCellNumber();
}

// A DV source keeps its own aspect on black; other pictures fill the frame
// in proportion.
void TMediaAssetCell::ShowPicture(KavorMediaAsset& asset) {
    CHIView picture = Subview(kPictureID);
    auto* z6 = picture.IsNull() ? nullptr : dynamic_cast<Z6Picture*>(picture.GetTViewPlus(false));
    if (!z6) return;
    TCGImageRef preview = TCGImageRef::Adopt(asset.GetPreview());
    // Without a preview the picture set earlier stays, at first the placeholder.
    if (preview.IsNull()) return;
    // An asset without file info counts as not DV.
    const bool notDV = !(asset.GetFileInfo() && asset.GetFileInfo()->IsDV());
    z6->SetImage(preview, true, notDV, notDV);
    picture.Invalidate();
}

void TMediaAssetCell::MakeEditable(const CHIView& text, long index) {
    auto* table = dynamic_cast<TMediaAssetTable*>(GetTableView());
    if (!table) return;
    SInlineParams params;
    params.client = table;
    params.refCon.client = table;
    // The description's number travels with the edit and comes back in the table's
    // CommitInlineEditData, which uses it to store the text. Outside a TMediaAssetTable the text
    // stays plain.
    params.refCon.refCon1 = SInt32(index);
    CInlineText editable(text, params, false);
}

void TMediaAssetCell::UpdateCellNumber() {
    CHIView number = Subview(kNumberID);
    if (!number.IsNull()) number.SetStaticText(TCFString::Int(long(SInt32(GetCellIndex()))));
}

OSStatus TMediaAssetCell::CellDoubleClicked(TCarbonEvent&) {
    auto* table = dynamic_cast<TMediaAssetTable*>(GetTableView());
    if (!table) LException::Throw('nilP');
    // In a slide show table the double click opens nothing but still counts as handled.
    if (!table->IsSlideshowTable()) GetMediaAsset()->DoEdit();
    return noErr;
}

OSStatus TMediaAssetCell::ProcessCommand(const HICommand& command) {
    // Other commands are reported as not handled, so that they can travel on to other handlers.
    if (command.commandID != kEditID) return eventNotHandledErr;
    GetMediaAsset()->DoEdit();
    return noErr;
}
