/*
 * Fills a nib sheet from an asset and, once it is confirmed, copies the three descriptions back.
 * IMediaAssetInfoDialog has to run first: it loads the nib and saves the format line's template,
 * which DisplayAssetInfo fills in. SetCurrentAsset remembers the asset and shows it, which gives
 * the defaults and revert commands something to work on. The asset is held by a bare pointer and
 * must outlive its use by the sheet.
 */
#include "src/assets/editors/KavorMediaAssetInfoDialog.h"

#include "src/assets/model/KavorMediaAsset.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/media/analysis/CFileInfo.h"

#include <memory>

namespace {
struct DialogDeleter {
    void operator()(KavorMediaAssetInfoDialog* dialog) const { delete dialog; }
};
} // namespace

void KavorMediaAssetInfoDialog::RunMediaAssetInfoDialog(KavorMediaAsset* asset) {
    std::unique_ptr<KavorMediaAssetInfoDialog, DialogDeleter> dialog(new KavorMediaAssetInfoDialog);
    dialog->IMediaAssetInfoDialog(nullptr, nullptr);
    if (CWindow* parent = gDesktop ? gDesktop->GetTopWindow() : nullptr)
        dialog->GetWindow()->SetSheetWindowParent(parent);
    // Fills the nib's controls, so it has to follow the initialization above.
    dialog->SetCurrentAsset(asset);
    // Ending with another command skips the update, and the typed text goes with the sheet.
    if (dialog->DoModalDialog(kDefaultCommand) == kDefaultCommand) dialog->UpdateAssetInfo(asset);
}

void KavorMediaAssetInfoDialog::IMediaAssetInfoDialog(const char* nib, const char* window) {
    INibDialogDirector(TCFString(nib ? nib : kDefaultNib), TCFString(window ? window : kDefaultWindow),
                       gApplication);
    CNibDialog* dialog = GetNibDialog();
    // Taken before the first display overwrites the control; read later, the line would have no ^0
    // and ^1 left to replace.
    fFormatText = dialog->FindHIViewByID(kFormatID, 0, true).GetStaticText();
    for (OSType id : {kNameID, kFormatID, kDescriptionIDs[0], kDescriptionIDs[1], kDescriptionIDs[2]})
        dialog->BindSub(id, 0, 0, HIViewBinder::kGrowWidth);
    dialog->SetDefaultHIButton('ok  ', 0);
    dialog->SetCancelHIButton('not!', 0);
}

void KavorMediaAssetInfoDialog::SetCurrentAsset(KavorMediaAsset* asset) {
    fAsset = asset;
    if (asset) DisplayAssetInfo(asset);
}

void KavorMediaAssetInfoDialog::DisplayAssetInfo(KavorMediaAsset* asset) {
    CNibDialog* dialog = GetNibDialog();
    // Without a sound file ^1 becomes an empty string. An asset with neither file info nor
    // camcorder material leaves both lines as they are.
    if (const CFileInfo* info = asset->GetFileInfo()) {
        const CFileInfo* sound = asset->GetAudioFileInfo();
        dialog->FindHIViewByID(kNameID, 0, true).SetStaticText(info->GetFSSpec().GetDisplayName());
        dialog->FindHIViewByID(kFormatID, 0, true)
            .SetStaticText(fFormatText.PlugParams(info->GetVideoFormatDescription(),
                                                  sound ? sound->GetAudioFormatDescription() : TCFString()));
    } else if (asset->IsCamcorderAsset()) {
        dialog->FindHIViewByID(kNameID, 0, true).SetStaticText(asset->GetDefaultAssetDescription(1));
        dialog->FindHIViewByID(kFormatID, 0, true).SetStaticText(asset->GetDefaultAssetDescription(2));
    }
    // Descriptions count from 1, the ID array from 0: description 3 goes to index 2, 'Ads3'.
    for (long i = 1; i <= 3; ++i)
        dialog->FindHIViewByID(kDescriptionIDs[i - 1], 0, true).SetEditText(asset->GetAssetDescription(i));
    // The preview is optional: a window without one, or with another kind of view in its place,
    // ends the display here.
    CHIView preview = dialog->FindHIViewByID(kPreviewID, 0, false);
    auto* picture = preview.IsNull() ? nullptr : dynamic_cast<Z6Picture*>(preview.GetTViewPlus(false));
    if (!picture) return;
    TCGImageRef image = TCGImageRef::Adopt(asset->GetPreview());
    if (!image.IsNull()) picture->SetImage(image, true, true, false);
    preview.Invalidate();
}

void KavorMediaAssetInfoDialog::UpdateAssetInfo(KavorMediaAsset* asset) {
    CNibDialog* dialog = GetNibDialog();
    for (long i = 1; i <= 3; ++i)
        asset->SetAssetDescription(i, dialog->FindHIViewByID(kDescriptionIDs[i - 1], 0, true).GetEditText());
}

OSStatus KavorMediaAssetInfoDialog::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef,
                                                     EventRef event) {
    switch (command.commandID) {
    case kDefaultsCommand:
        if (fAsset) {
            // The defaults go into the asset first because the display reads its text from there.
            fAsset->SetAssetDescriptionsToDefaults();
            DisplayAssetInfo(fAsset);
        }
        return noErr;
    case kRevertCommand:
        if (fAsset) DisplayAssetInfo(fAsset);
        return noErr;
    default:
        return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    }
}
