#include "src/ui/recordersettings/CRecorderSettings.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"

CRecorderSettings::CRecorderSettings(bool, CDisc*) { Fail(paramErr); }
CRecorderSettings::CRecorderSettings(const TCFString&) { Fail(paramErr); }
TCFString CRecorderSettings::Serialize() const { Fail(paramErr); }
void CRecorderSettings::SaveToPrefs(CDisc*) const { Fail(paramErr); }
