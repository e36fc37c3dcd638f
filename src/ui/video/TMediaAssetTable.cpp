/*
 * Runs the asset table in its two forms, the table of movies and the slide show editor, told apart
 * by fSlideshowTable. Clicks pass through the thumbnail slider's logic before the general table
 * sees them, and drags onto a slide show are checked for pictures. Files are added in one pass
 * that makes assets and puts them into the asset list; the storage watching that list makes the
 * rows. One slider at most exists at a time, tied to the cell in fSliderCell.
 */
#include "src/ui/video/TMediaAssetTable.h"

#include "carbon/hiview/HITheme.h"
#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/assets/dv/TCamcorderAssetCell.h"
#include "src/assets/editors/TSlideshowEditorCell.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/assets/model/UKavorMediaAsset.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/drag/CDropData.h"
#include "src/hiview/events/TCarbonEvent.h"
#include "src/hiview/nib/UIBCarbonRuntime.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/ui/video/TMediaAssetCell.h"
#include "src/ui/video/TMediaAssetStorage.h"

#include <iterator>
#include <memory>

namespace {
// The code the asset factory throws for a file that is no media.
constexpr SInt32 kSilentStop = 1;
// Rows of a table that stands for "the end" before clamping.
constexpr long kEnd = 9999999;
// Rows dragged from a table, and files.
constexpr OSType kAcceptedFlavors[] = {TTableViewCell::kCellSignature, 'hfs '};
} // namespace

TMediaAssetTable::TMediaAssetTable(HIViewRef view) : TTableView(view) {}

void TMediaAssetTable::InitializeSelf(TCarbonEvent& event) {
    TTableView::InitializeSelf(event);
    AcceptFlavors(kAcceptedFlavors, short(std::size(kAcceptedFlavors)));
    SetEraseBackground(false);
    SetUseAlternateBackgroundShading(false);
}

// Sets the shading and erasing that InitializeSelf turned off, so it has to be called after the
// initialisation to last.
void TMediaAssetTable::SetIsSlideshowTable(bool slideshow) {
    fSlideshowTable = slideshow;
    SetUseAlternateBackgroundShading(slideshow);
    SetEraseBackground(slideshow);
}

KavorMediaAssetList* TMediaAssetTable::GetAssetList() const {
    // Null for a storage of another class as well as for a list that has gone; callers must test
    // the result.
    auto* storage = dynamic_cast<TMediaAssetStorage*>(GetTableStorage());
    return storage ? storage->GetList() : nullptr;
}

// A camcorder's row carries its transport and import buttons.
CHIView TMediaAssetTable::CreateNewCellForData(STableIndex index) {
    // A slide show has one kind of row. Otherwise the asset's class decides, and the cell comes
    // from the nib.
    if (fSlideshowTable) return TSlideshowEditorCell::Create();
    if (dynamic_cast<KavorMediaAssetCamera*>(static_cast<KavorMediaAsset*>(GetCellData(index)))) {
        TCamcorderAssetCell::Register();
        return UIBCarbonRuntime::CreateHIViewFromNib<TCamcorderAssetCell>(TCFString(kCellNib),
                                                                          TCFString(kCamcorderCell));
    }
    return UIBCarbonRuntime::CreateHIViewFromNib<TMediaAssetCell>(TCFString(kCellNib), TCFString(kVideoCell));
}

bool TMediaAssetTable::GetEraseBackground() {
    return GetNumRows() > 0;
}

// The hint sits from a quarter of the height down, centred and wrapped.
void TMediaAssetTable::DrawEmptyTable(RgnHandle, CGContextRef context, const HIRect& rect) {
    HIRect box = rect;
    // In a view 400 high the box starts 100 down and is 300 high.
    box.origin.y += rect.size.height / 4;
    box.size.height -= rect.size.height / 4;
    HIThemeTextInfo info{};
    info.state = IsActive() ? kThemeStateActive : kThemeStateInactive;
    info.fontID = kThemeSmallEmphasizedSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.verticalFlushness = kHIThemeTextVerticalFlushTop;
    const TCFString hint(kEmptyStrings, fSlideshowTable ? kEmptySlideshowItem : kEmptyVideoItem);
    HIThemeDrawTextBox(hint.StringRef(), &box, &info, context, kHIThemeOrientationNormal);
}

// Editing in place needs the row to have been selected before the click.
OSStatus TMediaAssetTable::HandleClick(TCarbonEvent& event) {
    OSStatus answer = noErr;
    // Goes before the inherited handling, which may change the selection that the slider code has
    // to see as it was before the click. answer holds a result when the call returns true.
    if (TakeSliderClick(event, answer)) return answer;
    return TTableView::HandleClick(event);
}

// A single click on a movie's picture gives it the slider; a click on the
// slider goes on to it; any other click takes the slider away.
bool TMediaAssetTable::TakeSliderClick(TCarbonEvent& event, OSStatus& answer) {
    if (event.GetClass() != kEventClassMouse || event.GetKind() != kEventMouseDown) return false;
    HIPoint window{};
    if (event.GetParameter(kEventParamWindowMouseLocation, typeHIPoint, sizeof window, &window) != noErr)
        return false;
    UInt32 clicks = 1;
    event.GetParameter(kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
    HIPoint where = window;
    if (HIViewConvertPoint(&where, nullptr, GetViewRef()) != noErr) return false;
    // A slide show table never has a hit here, so it gets neither slider nor editing in place.
    TTableViewCell* hit = fSlideshowTable ? nullptr : FindHitCell(where);
    fEditingAllowed = hit && hit->GetIsSelected();
    auto* cell = dynamic_cast<TMediaAssetCell*>(hit);
    // A cell whose asset has no use for the slider is treated as no cell: the click removes an
    // existing slider and goes on to the table.
    if (cell && !cell->GetMediaAsset()->AssetSupportsThumbnailSlider()) cell = nullptr;
    // The second click of a double click skips this block, so it reaches the table's own handling
    // and the slider goes.
    if (cell && clicks < 2) {
        CHIView picture = cell->Subview(TMediaAssetCell::kPictureID);
        // The picture's frame is in its superview's coordinates, so the point is converted to the
        // same ones before the comparison.
        HIPoint inCell = window;
        if (!picture.IsNull() && HIViewConvertPoint(&inCell, nullptr, picture.GetSuperview()) == noErr &&
            CGRectContainsPoint(picture.Frame(), inCell)) {
            if (!HasThumbnailSlider(cell)) {
                // The rows are deselected before the slider is built, because a change of
                // selection takes the slider away in ProcessCommand.
                DeselectAll(true);
                BuildThumbnailSlider(cell);
            }
            answer = noErr;
            return true;
        }
        if (IsThumbnailSliderHit(window)) {
            // True with a not handled answer stops the table here but lets the event travel on to
            // the slider.
            answer = eventNotHandledErr;
            return true;
        }
    }
    DestroyThumbnailSlider();
    return false;
}

void TMediaAssetTable::BuildThumbnailSlider(TMediaAssetCell* cell) {
    // The old slider goes first, even if the new cell turns out to take none.
    DestroyThumbnailSlider();
    if (!cell || fSlideshowTable) return;
    KavorMediaAsset* asset = cell->GetMediaAsset();
    if (!asset->AssetSupportsThumbnailSlider()) return;
    CHIView picture = cell->Subview(TMediaAssetCell::kPictureID);
    if (picture.IsNull()) return;
    const HIRect frame = picture.Frame();
    const Rect place{short(CGRectGetMinY(frame)), short(CGRectGetMinX(frame)), short(CGRectGetMaxY(frame)),
                     short(CGRectGetMaxX(frame))};
    // Built into the picture's superview, since the frame is given in that view's coordinates.
    fSlider.Build(picture.GetSuperview(), place, asset);
    fSliderCell = cell;
}

// A cell that went (its row was removed) took its slider with it.
void TMediaAssetTable::DestroyThumbnailSlider() {
    if (!fSlider.Exists()) return;
    bool carried = false;
    // fSliderCell may point to a cell that no longer exists, so it is compared with the living
    // cells and never followed. If it is among them the control is disposed; if not, the control
    // has gone with its cell and is merely forgotten.
    for (TTableViewCell* cell = GetFirstCell(); cell && !carried; cell = GetNextCell(cell)) carried = cell == fSliderCell;
    if (carried)
        fSlider.Destroy();
    else
        fSlider.Forget();
    fSliderCell = nullptr;
    GetCHIView().Invalidate();
}

OSStatus TMediaAssetTable::ProcessCommand(const HICommand& command) {
    // The slider and the permission to edit belong to the selection as it was at the last click,
    // so both end when it changes.
    if (command.commandID == kSelectionChanged) {
        DestroyThumbnailSlider();
        fEditingAllowed = false;
    }
    return TTableView::ProcessCommand(command);
}

bool TMediaAssetTable::DragIsAcceptable(DragRef drag) {
    if (!TTableView::DragIsAcceptable(drag)) return false;
    if (!fSlideshowTable) return true;
    // The question can come many times during one drag, and the answer means examining each
    // dragged file. It is worked out once for each drag and then kept.
    if (drag != fLastDrag) {
        fLastDrag = drag;
        fLastDragAnswer = SlideshowDragIsAcceptable(drag);
    }
    return fLastDragAnswer;
}

// A later drag may come at the same address: the answer ends with its drag.
bool TMediaAssetTable::DragLeave(DragRef drag) {
    fLastDrag = nullptr;
    return TTableView::DragLeave(drag);
}

OSStatus TMediaAssetTable::DragReceive(DragRef drag) {
    // Cleared here too, as a drop also ends the drag.
    fLastDrag = nullptr;
    return TTableView::DragReceive(drag);
}

// A folder or a file without a picture refuses the whole drag.
bool TMediaAssetTable::SlideshowDragIsAcceptable(DragRef drag) {
    std::unique_ptr<CDropData> data(CreateDropData(drag));
    // Drags that carry no files, such as rows, are not judged here.
    if (!data || data->flavor != CDropData::kFilesFlavor) return true;
    for (const TFSSpec& file : data->files)
        if (file.IsFolder() || !CFileInfo(file).HasPicture()) return false;
    return true;
}

bool TMediaAssetTable::AllowInlineEdit(const SInlineRefCon*) {
    return fEditingAllowed && !fSlideshowTable;
}

// The edited text is in the cell whose static text the edit covers.
long TMediaAssetTable::CommitInlineEditData(TCFString& text, const SInlineRefCon* refCon, bool) {
    // Without a reference the index is 0 and the text is dropped by the test below. Otherwise it
    // is the description number that MakeEditable stored.
    const long index = refCon ? long(refCon->refCon1) : 0;
    CHIView shown = GetInlineEditStaticText();
    if (shown.IsNull() || index < 1 || index > 3) return 0;
    auto* cell = GetTViewFromControl<TMediaAssetCell>(shown.GetSuperview(), false);
    if (!cell) return 0;
    cell->GetMediaAsset()->SetAssetDescription(index, text);
    return 0;
}

// --- Adding files

long TMediaAssetTable::ClampPosition(long position) {
    // With 5 rows, no selection gives 6, just after the last row; 0 gives 1, and 9 gives 6. With a
    // selection the new rows go in at the first selected one.
    if (position == kAtSelection) position = HaveSelection() ? long(GetFirstSelectedIndex()) : kEnd;
    const long rows = GetNumRows();
    if (position < 2) return 1;
    return position > rows + 1 ? rows + 1 : position;
}

// A file that is no media is named and stops the adding (the silent code
// the factory throws, now with its message shown).
KavorMediaAsset* TMediaAssetTable::MakeAsset(const TFSSpec& file) {
    // There are three outcomes: an asset the caller now owns, null for a file to pass over, or an
    // exception that stops the adding.
    CFileInfo info(file);
    if (fSlideshowTable && !info.HasPicture()) return nullptr;
    std::unique_ptr<KavorMediaAsset> asset;
    try {
        asset = UKavorMediaAsset::CreateMediaAsset(info);
    } catch (const LException& e) {
        // Other errors go on unchanged and without this message.
        if (e.GetErrorCode() != kSilentStop) throw;
        UMessenger::ParamText(file.GetDisplayName(), TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kNotMediaItem);
        throw;
    }
    // A slide show without slides is freed here and its file skipped.
    if (asset->IsSlideShowAsset() && asset->GetNumberOfItems() == 0) return nullptr;
    return asset.release();
}

// Takes over the asset in every case: the list receives it, or it is deleted before the throw when
// there is no list.
void TMediaAssetTable::InsertAt(KavorMediaAsset* asset, long position) {
    KavorMediaAssetList* list = GetAssetList();
    if (!list) {
        delete asset;
        LException::Throw('nilP');
    }
    list->InsertAsset(asset, position);
    // Follows the insertion, because the row exists only once the list has reported the new asset
    // to the storage.
    ScrollToIndex(STableIndex(SInt32(position)));
    if (CHIView above = GetCHIView().GetSuperview(); !above.IsNull()) above.Invalidate();
}

// Adds the files in sorted order and returns how many assets went into the list; files itself is
// rearranged. Outside a slide show table all pictures are gathered into one slide show that counts
// once, so two movies and five pictures give 3.
long TMediaAssetTable::DoAddTFSSpecList(std::vector<TFSSpec>& files, long position, long maximum,
                                        TCFString* volumeName) {
    UFSSpec::SortTFSSpecs(files);
    CollapseVOBSegments(files, false);
    ExpandVideoFolders(files, volumeName);
    ExpandIDVDProjects(files);
    KavorMediaAssetList* list = GetAssetList();
    if (!list) LException::Throw('nilP');
    // Must be read before DeselectAll below, since the position may stand for the current
    // selection.
    long at = ClampPosition(position);
    StSpinCursor spinning;
    DeselectAll(false);
    std::unique_ptr<KavorMediaAssetSlideshow> pictures;
    long picturesAt = 0, added = 0;
    // The collected slide show goes in last, where its first picture came,
    // also when a later file stops the adding.
    auto insertPictures = [&] {
        if (!pictures) return;
        InsertAt(pictures.release(), picturesAt);
        ++added;
    };
    try {
        for (const TFSSpec& file : files) {
            // The slide show being collected is not in the list yet but will need a place: with a
            // maximum of 12, 11 assets and a pending show are already full.
            if (list->GetNumberOfAssets() + (pictures ? 1 : 0) >= maximum) {
                UMessenger::PostMessage(kMessages, fSlideshowTable ? kSlideshowFullItem : kTableFullItem);
                break;
            }
            KavorMediaAsset* asset = MakeAsset(file);
            if (!asset) continue;
            // In a slide show table this is skipped, and each picture gets a row of its own.
            if (asset->IsPictureAsset() && !fSlideshowTable) {
                if (!pictures) {
                    pictures = std::make_unique<KavorMediaAssetSlideshow>();
                    pictures->SetAssetDescriptionsToDefaults();
                    picturesAt = at++;
                }
                pictures->AddSlide(asset);
                continue;
            }
            if (asset->IsPictureAsset()) asset->UpdatePreview();
            InsertAt(asset, at++);
            ++added;
        }
    } catch (...) {
        // Without this the pictures collected so far would be lost with the unique_ptr. The error
        // then goes on to the caller, and what was added before it stays in the list.
        insertPictures();
        throw;
    }
    insertPictures();
    return added;
}
