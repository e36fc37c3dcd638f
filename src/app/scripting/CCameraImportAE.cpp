/*
 * Imports the tape of the primary camera for a script and gives the resulting video to the
 * document.
 */
#include "src/app/scripting/CCameraImportAE.h"

#include "appleevents/AEDataModel.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/framework/scripting/CAppleEvent.h"

void CCameraImportAE::ImportTape(CAppleEvent* event) {
    if (!gDoc) LException::Throw(-10008);
    KavorMediaAssetCamera* camera = KavorMediaAssetCamera::GetPrimaryCamera();
    if (!camera)
        LException::Throw(FWDV_Reader::kNoDVDevice, KavorMediaAssetCamera::FailureText(FWDV_Reader::kNoDVDevice));
    // The camera's present setting serves as the default, which the script's parameter overwrites
    // if there is one.
    Boolean rewind = camera->GetRewindBeforeDVImport();
    SInt32 limit = 0;
    event->GetOptionalParamPtr(kRewindParam, typeBoolean, sizeof rewind, &rewind);
    // A negative limit is refused before either setting reaches the camera.
    if (event->GetOptionalParamPtr(kLimitParam, typeSInt32, sizeof limit, &limit) && limit < 0)
        LException::Throw(-50);
    camera->SetRewindBeforeDVImport(rewind);
    camera->SetDVImportDurationLimit(limit);
    // The script has no sheet to stop the import: it ends with the tape.
    CProgressIndicator progress;
    std::unique_ptr<KavorMediaAssetVideo> video = camera->ConvertToVideo(&progress, false);
    if (!video) return;
    // Ownership passes to the document here.
    gDoc->MediaAssetDetected(video.release());
    // The pointer is compared with the current primary camera before it is used again, so a camera
    // that has been replaced meanwhile is not touched.
    if (KavorMediaAssetCamera::GetPrimaryCamera() == camera) camera->Disappear();
}
