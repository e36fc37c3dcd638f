// The asset table's row of a camera asset: an asset row whose picture is the
// camcorder's live picture, with its name, the transport buttons and the
// import button. Every command that reaches the cell is answered as handled,
// also one it does not know.
#pragma once

#include "src/ui/video/TMediaAssetCell.h"

class KavorMediaAssetCamera;

class TCamcorderAssetCell : public TMediaAssetCell {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.TCamcorderAssetCell";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'TCmC';
    static constexpr OSType kImportID = 'cImp';

    explicit TCamcorderAssetCell(HIViewRef view) : TMediaAssetCell(view) {}
    ~TCamcorderAssetCell() override;
    static void Register();

    void BindSubviews() override;
    void UpdateCell() override;
    OSStatus ProcessCommand(const HICommand& command) override;
    // Throws 'nilP' when the cell's data is no camera asset.
    KavorMediaAssetCamera* GetCameraAsset();

    void DoImport();
    void DoPlay();
    void DoFastForward();
    void DoFastRewind();
    void DoStop();
};
