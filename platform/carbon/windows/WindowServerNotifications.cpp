/*
 * Keeps one process-wide list of callbacks and calls those whose type matches a posted
 * notification. A system-defined event is first packed into a zeroed big-endian record, then takes
 * the same posting path.
 */
#include "carbon/windows/WindowServerNotifications.h"

#include "base/Endian.h"
#include "base/MacErrors.h"

#include <mutex>
#include <vector>

namespace {

struct Registration {
    CGSNotifyProcPtr proc;
    CGSNotificationType type;
    CGSNotificationArg arg;
};

std::mutex gLock;
std::vector<Registration> gRegistrations;

} // namespace

OSStatus CGSRegisterNotifyProc(CGSNotifyProcPtr proc, CGSNotificationType type, CGSNotificationArg arg) {
    if (!proc) return paramErr;
    std::lock_guard<std::mutex> guard(gLock);
    gRegistrations.push_back(Registration{proc, type, arg});
    return noErr;
}

void CGSPostNotification(CGSNotificationType type, const void* data, UInt32 dataLength) {
    // The callbacks run from a copy with the lock released, so one may register another or post
    // again without deadlocking on gLock; a routine added meanwhile is first called by the next
    // post.
    std::vector<Registration> registrations;
    {
        std::lock_guard<std::mutex> guard(gLock);
        registrations = gRegistrations;
    }
    for (const Registration& r : registrations)
        if (r.type == type) r.proc(type, data, dataLength, r.arg);
}

void CGSPostSystemDefinedEvent(UInt16 subtype) {
    UInt8 record[kCGSEventRecordSize] = {};
    WriteBE32(record + kCGSEventTypeOffset, kCGSSystemDefinedEvent);
    WriteBE16(record + kCGSEventSubtypeOffset, subtype);
    CGSPostNotification(kCGSEventNotification, record, sizeof record);
}
