#include "src/ui/writesheets/CProgressSheet.h"

#include "src/foundation/core/LException.h"

CProgressSheet::~CProgressSheet() = default;
void CProgressSheet::IProgressSheet(CWindow*, const TCFString&, const TCFString&, bool) { LException::Throw(paramErr); }
void CProgressSheet::DoCommand(long command) { CNibDialogDirector::DoCommand(command); }
void CProgressSheet::Dawdle(long* maxSleep) { CNibDialogDirector::Dawdle(maxSleep); }
void CProgressSheet::CheckCancelCondition() { LException::Throw(paramErr); }
void CProgressSheet::SetTotalToDo(long) { LException::Throw(paramErr); }
void CProgressSheet::UpdateProgress(long) { LException::Throw(paramErr); }
void CProgressSheet::SetProgress(long) { LException::Throw(paramErr); }
void CProgressSheet::SetString(const TCFString&) { LException::Throw(paramErr); }
void CProgressSheet::SetIndString(short, short) { LException::Throw(paramErr); }
void CProgressSheet::WaitUntilStringWasVisible() { LException::Throw(paramErr); }
void CProgressSheet::StartCounting(long, long) { LException::Throw(paramErr); }
void CProgressSheet::SetCounter(long) { LException::Throw(paramErr); }
void CProgressSheet::UpdateCounter(long) { LException::Throw(paramErr); }
void CProgressSheet::StopCounting() { LException::Throw(paramErr); }
void CProgressSheet::SetTimer(long) { LException::Throw(paramErr); }
void CProgressSheet::EnableStopButton(bool) { LException::Throw(paramErr); }
void CProgressSheet::ShowProgressSheet(bool) { LException::Throw(paramErr); }
void CProgressSheet::HideProgressSheet() { LException::Throw(paramErr); }
long CProgressSheet::GetTotalDone() const { LException::Throw(paramErr); }
void CProgressSheet::SetStopButtonText(const TCFString&) { LException::Throw(paramErr); }
bool CProgressSheet::UserWantsToStop() { LException::Throw(paramErr); }
void CProgressSheet::SetCancelConfirmationAlert(short, short) { LException::Throw(paramErr); }
void CProgressSheet::PeriodicCheck() { LException::Throw(paramErr); }
long CProgressSheet::CalcTimerValue() const { LException::Throw(paramErr); }
void CProgressSheet::UpdateTimer() { LException::Throw(paramErr); }
void CProgressSheet::ShowCounter(long) {}
void CProgressSheet::Redraw() {}
