#include "src/assets/dv/TCamcorderAssetCell.h"

#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/views/TViewRegistrar.h"

void TCamcorderAssetCell::Register() {
    static const OSStatus status = RegisterTViewPlusClass(TViewRegistrar<TCamcorderAssetCell>::ClassID(),
                                                          TViewRegistrar<TCamcorderAssetCell>::Construct);
    (void)status;
}

// The cell may go after it left its table or after its asset: the camera
// is reached as the primary camera, which lets go only of its own cell.
TCamcorderAssetCell::~TCamcorderAssetCell() {
    if (KavorMediaAssetCamera* camera = KavorMediaAssetCamera::GetPrimaryCamera())
        camera->CellDisposed(GetViewRef());
}

KavorMediaAssetCamera* TCamcorderAssetCell::GetCameraAsset() {
    auto* camera = dynamic_cast<KavorMediaAssetCamera*>(static_cast<KavorMediaAsset*>(GetCellData()));
    if (!camera) LException::Throw(kNilObjectErr);
    return camera;
}

// The import button keeps to the right edge as the table widens, like the
// asset row's edit button.
void TCamcorderAssetCell::BindSubviews() {
    TMediaAssetCell::BindSubviews();
    CHIView cell = GetCHIView();
    if (CHIView import = cell.FindSubviewByID(kImportID, 0, false); !import.IsNull())
        import.Bind(HIViewBinder::kBindRight, 0);
}

void TCamcorderAssetCell::UpdateCell() {
    TMediaAssetCell::UpdateCell();
    auto* camera = dynamic_cast<KavorMediaAssetCamera*>(static_cast<KavorMediaAsset*>(GetCellData()));
    if (camera) camera->BindCamcorderCell(GetViewRef());
}

OSStatus TCamcorderAssetCell::ProcessCommand(const HICommand& command) {
    try {
        GetCameraAsset()->CamcorderCellCommand(command.commandID);
    } catch (const LException& e) {
        ErrorAlert(e);
    }
    return noErr;
}

void TCamcorderAssetCell::DoImport() { GetCameraAsset()->CamcorderCellCommand('cImp'); }
void TCamcorderAssetCell::DoPlay() { GetCameraAsset()->DoPlay(); }
void TCamcorderAssetCell::DoFastForward() { GetCameraAsset()->DoFastForward(); }
void TCamcorderAssetCell::DoFastRewind() { GetCameraAsset()->DoFastRewind(); }
void TCamcorderAssetCell::DoStop() { GetCameraAsset()->DoStop(); }
