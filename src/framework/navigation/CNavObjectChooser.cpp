/*
 * Runs the object chooser with the event routine that fits the callback data: CustomNavEventProc
 * expects a handler there.
 */
#include "src/framework/navigation/CNavObjectChooser.h"

#include "src/framework/navigation/CNavEventHandler.h"
#include "src/framework/navigation/UNavServicesDialogs.h"

bool CNavObjectChooser::CustomAskChooseObject(TFSSpec* out, CNavEventHandler* handler) {
    NavEventUPP eventProc = handler ? CustomNavEventProc : UNavServicesDialogs::NavEventProc;
    bool valid = RunDialog(Kind::kChooseObject, nullptr, eventProc, handler);
    // Without a valid reply, out is left untouched.
    if (valid && out) GetFileSpec(1, *out);
    return valid;
}
