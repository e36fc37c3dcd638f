// The row of one asset in the asset table: its preview picture, its title
// and two lines of details (each editable in place), its row number and an
// edit button that opens the asset's editor. The subviews come from the
// cell's window description; the asset fills them.
#pragma once

#include "src/hiview/tables/TTableViewCell.h"

class KavorMediaAsset;

class TMediaAssetCell : public TTableViewCell {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.TMediaAssetCell";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'TMAc';
    // Subviews: the title and the two detail lines (descriptions 1 to 3),
    // the picture, the edit button and the row number.
    static constexpr OSType kTitleID = 'Tit1', kDetail1ID = 'Dsc1', kDetail2ID = 'Dsc2';
    static constexpr OSType kPictureID = 'vPct', kEditID = 'cEdi', kNumberID = 'Numb';
    // What a picture shows until the asset has a preview.
    static constexpr const char* kPlaceholderImage = "Z6WMVideo";

    explicit TMediaAssetCell(HIViewRef view);

    OSStatus ProcessCommand(const HICommand& command) override;
    void BindSubviews() override;
    void UpdateCell() override;
    void UpdateCellNumber() override;
    OSStatus CellDoubleClicked(TCarbonEvent& event) override;

    // Throws 'nilP' when the cell has no asset.
    KavorMediaAsset* GetMediaAsset();
    // The subview showing description 1 to 3, or null.
    CHIView GetDescriptionView(long index) const;
    CHIView Subview(OSType id) const;

private:
    void ShowPicture(KavorMediaAsset& asset);
    void MakeEditable(const CHIView& text, long index);
};
