#include "src/ui/recordersettings/CRecorderMediaInfo.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"

CRecorderMediaInfo::CRecorderMediaInfo(const TCFString&) { Fail(paramErr); }
CRecorderMediaInfo::CRecorderMediaInfo(const tMediaInfo&) { Fail(paramErr); }
TCFString CRecorderMediaInfo::Serialize() const { Fail(paramErr); }
bool CRecorderMediaInfo::operator==(const CRecorderMediaInfo&) const { Fail(paramErr); }
