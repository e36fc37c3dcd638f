/*
 * Keeps the default controller in one static pointer, which the functions here read and change
 * inside a critical section.
 */
#include "src/foundation/threads/CThreadController.h"

#include "src/foundation/threads/StXCritical.h"

CThreadController* CThreadController::cDefaultController = nullptr;

CThreadController::CThreadController(LXThread::Group::Code groupCode)
    : LXThreadController(32, false), fGroupCode(groupCode) {}

CThreadController::~CThreadController() {
    StXCritical critical;
    // Destroying a controller that is not the default leaves the default in place.
    if (cDefaultController == this) cDefaultController = nullptr;
}

void CThreadController::MakeDefaultController() {
    StXCritical critical;
    cDefaultController = this;
}

CThreadController* CThreadController::GetDefaultController() {
    StXCritical critical;
    return cDefaultController;
}
