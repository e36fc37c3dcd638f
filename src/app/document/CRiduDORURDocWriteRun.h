// What one run of the document's write made and changed, shared by the
// write road and its server-mode steps.
#pragma once

#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/hub/CServerWriteProgress.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/core/TRackPtr.h"
#include "src/network/CSizzlevoireCommandResult.h"
#include "src/ui/recordersettings/CRecorderSettings.h"

#include <memory>
#include <optional>

// What one run of DoWrite made and changed, for the finishing steps and the
// failure path.
struct CRiduDORURDoc::WriteRun {
    tWriteOptions options{};
    bool serverWrite = false;
    CDisc* disc = nullptr;
    // A disc made for this write only (the image disc), deleted at the end.
    CDisc* madeDisc = nullptr;
    CDisc* secondDisc = nullptr;
    long menuBarState = 0;
    bool volumesUnmounted = false;
    // The recorder's device while the CD drive pool keeps off it.
    DeviceRef quiesced = 0;
    // Server mode: the client's job result.
    TRackPtr<CSizzlevoireCommandResult> serverResult;
    // Server mode: this machine's own settings, which the client's replace
    // for this write only.
    std::optional<CRecorderSettings> savedSettings;
    // Server mode: the write's progress, also told to the client.
    std::unique_ptr<CServerWriteProgress> serverProgress;
};
