/*
 * Runs the file chooser with CustomNavEventProc, which gets the handler's address as callback
 * data, so the handler must outlive the call.
 */
#include "src/framework/navigation/CCustomNavFileChooser.h"

#include "src/framework/navigation/CNavEventHandler.h"
#include "src/framework/navigation/LFileTypeList.h"

bool CCustomNavFileChooser::CustomAskChooseAnyFile(const LFileTypeList& types, CNavEventHandler& handler) {
    return RunDialog(Kind::kChooseFile, types.TypeListHandle(), CustomNavEventProc, &handler);
}
