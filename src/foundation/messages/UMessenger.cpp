/*
 * Passes messages and alerts to the default messenger and keeps the four parameter texts.
 * PostMessage and the two alert calls run on the main thread through RunOnMainThread, with the
 * short result carried as SInt32; RequestInteraction and UsingSheets run directly on the caller's
 * thread. The texts in cParamText are read and written under sParamLock.
 */
#include "src/foundation/messages/UMessenger.h"

#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/threads/MainThreadCall.h"

#include <mutex>

CMessenger* UMessenger::cMessenger = nullptr;
TCFString UMessenger::cParamText[4];

namespace {
// Any thread may set parameters; the texts themselves are shared values.
std::mutex sParamLock;
} // namespace

CMessenger* UMessenger::DefaultMessenger() {
    // The new object is not assigned here: what is returned is cMessenger as it stands afterwards,
    // which CMessenger can set as a friend.
    if (!cMessenger) new CMessenger(128, 128);
    return cMessenger;
}

short UMessenger::PostMessage(short listID, short index) {
    // DefaultMessenger is called inside the lambda, so a messenger built on demand here is built
    // on the main thread.
    return short(RunOnMainThread([=] { return SInt32(DefaultMessenger()->PostMessage(listID, index)); }));
}

short UMessenger::PresentAlert(short alertID, short cancelItem) {
    return short(
        RunOnMainThread([=] { return SInt32(DefaultMessenger()->PresentAlert(alertID, cancelItem)); }));
}

short UMessenger::PresentSheetAlert(short alertID, short cancelItem, WindowRef parent) {
    return short(RunOnMainThread(
        [=] { return SInt32(DefaultMessenger()->PresentSheetAlert(alertID, cancelItem, parent)); }));
}

bool UMessenger::RequestInteraction(unsigned char bringToFront, long timeout) {
    return DefaultMessenger()->RequestInteraction(bringToFront, timeout);
}

bool UMessenger::UsingSheets() {
    return CMessenger::UsingSheets();
}

void UMessenger::ParamText(const TCFString& p0, const TCFString& p1, const TCFString& p2,
                           const TCFString& p3) {
    const TCFString* params[] = {&p0, &p1, &p2, &p3};
    std::lock_guard<std::mutex> lock(sParamLock);
    // All four are replaced under one lock. With "Disc" first and three empty texts, only ^0
    // changes and ^1 to ^3 keep their old values.
    for (int i = 0; i < 4; ++i) {
        if (!params[i]->IsEmpty()) cParamText[i] = *params[i];
    }
}

TCFString UMessenger::Param(long i) {
    // An index outside 0..3 answers an empty text.
    if (i < 0 || i > 3) return TCFString();
    std::lock_guard<std::mutex> lock(sParamLock);
    return cParamText[i];
}
