// The sheet in which the user reads what an asset is (its file's name and
// formats, its preview) and edits its three descriptions. It is what an
// asset's DoEdit opens unless its kind has an editor of its own, and the
// base of those editors. The asset changes only when the sheet is confirmed.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/hiview/nib/CNibDialogDirector.h"

class KavorMediaAsset;

class KavorMediaAssetInfoDialog : public CNibDialogDirector {
public:
    static constexpr const char* kDefaultNib = "KavorMain";
    static constexpr const char* kDefaultWindow = "AssetInfo";
    static constexpr long kDefaultCommand = 100;
    // Controls: name, format line, descriptions 1 to 3, preview; commands:
    // the defaults, back to the asset's state.
    static constexpr OSType kNameID = 'Anam', kFormatID = 'Acod', kPreviewID = 'Athm';
    static constexpr OSType kDescriptionIDs[3] = {'Ads1', 'Ads2', 'Ads3'};
    static constexpr UInt32 kDefaultsCommand = 'Adef', kRevertCommand = 'Arev';

    KavorMediaAssetInfoDialog() = default;

    // Runs the sheet over the front window for the asset; the descriptions
    // are taken when it ends with OK.
    static void RunMediaAssetInfoDialog(KavorMediaAsset* asset);

    // Null names the defaults.
    void IMediaAssetInfoDialog(const char* nib, const char* window);
    void SetCurrentAsset(KavorMediaAsset* asset);
    KavorMediaAsset* GetCurrentAsset() const { return fAsset; }

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    virtual void DisplayAssetInfo(KavorMediaAsset* asset);
    virtual void UpdateAssetInfo(KavorMediaAsset* asset);

private:
    KavorMediaAsset* fAsset = nullptr;
    // The nib's format line, with ^0 for the video and ^1 for the sound.
    TCFString fFormatText;
};
