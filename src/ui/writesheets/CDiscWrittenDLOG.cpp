#include "src/ui/writesheets/CDiscWrittenDLOG.h"

#include "src/foundation/core/LException.h"

long CDiscWrittenDLOG::RunDialog(long, const TCFString&, bool) { LException::Throw(paramErr); }
void CDiscWrittenDLOG::PlayBING() {}
CDiscWrittenDLOG::~CDiscWrittenDLOG() = default;
void CDiscWrittenDLOG::IDiscWrittenDLOG(const TCFString&, bool, bool) { LException::Throw(paramErr); }
OSStatus CDiscWrittenDLOG::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    return CNibDialogDirector::ProcessHICommand(command, callRef, event);
}
void CDiscWrittenDLOG::SpendTime(const EventRecord&) {}
