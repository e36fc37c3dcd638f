#include "src/foundation/UMessenger.h"

#include <mutex>

TCFString UMessenger::cParamText[4];

namespace {
// Any thread may set parameters; the texts themselves are shared values.
std::mutex sParamLock;
} // namespace

void UMessenger::ParamText(const TCFString& p0, const TCFString& p1, const TCFString& p2,
                           const TCFString& p3) {
    const TCFString* params[] = {&p0, &p1, &p2, &p3};
    std::lock_guard<std::mutex> lock(sParamLock);
    for (int i = 0; i < 4; ++i) {
        if (!params[i]->IsEmpty()) cParamText[i] = *params[i];
    }
}

TCFString UMessenger::Param(long i) {
    if (i < 0 || i > 3) return TCFString();
    std::lock_guard<std::mutex> lock(sParamLock);
    return cParamText[i];
}

short UMessenger::PresentAlert(short alertID, ModalFilterUPP filter) {
    Str255 texts[4];
    for (int i = 0; i < 4; ++i)
        Param(i).PString(texts[i], 255);
    ::ParamText(texts[0], texts[1], texts[2], texts[3]);
    return Alert(alertID, filter);
}
