/*
 * Runs the save dialog with the handler's address as callback data for CustomNavEventProc.
 */
#include "src/framework/navigation/CCustomNavFileDesignator.h"

#include "src/framework/navigation/CNavEventHandler.h"

bool CCustomNavFileDesignator::AskDesignateFile(const TCFString& defaultName, CNavEventHandler& handler) {
    return RunDialog(defaultName, CustomNavEventProc, &handler);
}
