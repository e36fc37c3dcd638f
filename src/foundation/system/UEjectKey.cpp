#include "src/foundation/system/UEjectKey.h"

#include "base/Endian.h"
#include "carbon/windows/WindowServerNotifications.h"

#include <atomic>

namespace {

std::atomic<bool> sRegistered{false};
std::atomic<bool> sPressed{false};

// Latches a press from an input notification: a system-defined event whose
// subtype is the eject key. Shorter records are not read.
void EjectKeyWatcher(CGSNotificationType, CGSNotificationData data, UInt32 length, CGSNotificationArg) {
    if (!data || length < kCGSEventRecordSize) return;
    const auto* bytes = static_cast<const UInt8*>(data);
    if (ReadBE32(bytes + kCGSEventTypeOffset) == kCGSSystemDefinedEvent &&
        ReadBE16(bytes + kCGSEventSubtypeOffset) == kCGSEjectKeySubtype)
        sPressed = true;
}

} // namespace

bool UEjectKey::WasEjectKeyPressed() {
    if (!sRegistered.exchange(true)) CGSRegisterNotifyProc(EjectKeyWatcher, kCGSEventNotification, nullptr);
    return sPressed.exchange(false);
}

int LoadCoreGraphics() {
    return 0;
}
