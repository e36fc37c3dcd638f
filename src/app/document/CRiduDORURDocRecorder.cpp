// The main window's recorder pop-up.
#include "src/app/document/CRiduDORURDoc.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"

void CRiduDORURDoc::ShowRecorderPopup(const CHIView& /*view*/, Point /*where*/) { Fail(paramErr); }
