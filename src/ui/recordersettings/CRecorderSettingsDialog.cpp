#include "src/ui/recordersettings/CRecorderSettingsDialog.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"

bool CRecorderSettingsDialog::cLastSelectedSpeedIsCD = true;

CRecorderSettingsDialog::~CRecorderSettingsDialog() = default;
bool CRecorderSettingsDialog::RunRecorderSettingsDialog(CDisc*, bool) { Fail(paramErr); }
void CRecorderSettingsDialog::IRecorderSettingsDialog(bool) { Fail(paramErr); }
void CRecorderSettingsDialog::SetRecorderSettings(const CRecorderSettings&) { Fail(paramErr); }
CRecorderSettings CRecorderSettingsDialog::GetRecorderSettings() { Fail(paramErr); }
void CRecorderSettingsDialog::DoRescan(bool) { Fail(paramErr); }
void CRecorderSettingsDialog::DoKeyDown(char, Byte, EventRecord*) { Fail(paramErr); }
OSStatus CRecorderSettingsDialog::ProcessHICommand(HICommand&, EventHandlerCallRef, EventRef) { return paramErr; }
void CRecorderSettingsDialog::SpendTime(const EventRecord&) {}
