/*
 * Passes file paths to a copy of the program that is already running, as an open-documents event
 * over its socket, and waits for the reply. False covers every failure alike: no connection, no
 * reply in time, or a reply with an error.
 */
#include "appleevents/SecondLaunch.h"

#include "appleevents/AppleEvents.h"
#include "appleevents/MessageFileURL.h"
#include "appleevents/SocketFolder.h"
#include "appleevents/TransportClient.h"

namespace {

// A copy that is alive takes an event at its next turn of the event loop.
constexpr int kTakeTimeoutMillis = 30000;

tMessage OpenDocumentsMessage(const std::vector<std::string>& paths) {
    tMessage message;
    message.kind = MessageKind::event;
    message.eventClass = kCoreEventClass;
    message.eventID = kAEOpenDocuments;
    message.returnID = 1;
    message.sendMode = kAENoReply | kAENeverInteract;
    tMessageItem direct{keyDirectObject, {typeAEList, MessageShape::list, {}, {}}};
    for (const std::string& path : paths) {
        std::string url = MessageFileURL::FromPath(path);
        // The 0 is a placeholder key: items of a list are written without keys.
        direct.desc.items.push_back({0, {typeFileURL, MessageShape::data, std::vector<UInt8>(url.begin(), url.end()), {}}});
    }
    message.parameters.push_back(std::move(direct));
    return message;
}

// Four zero bytes are the error number noErr. A reply without an error number counts as accepted.
bool Refused(const tMessage& reply) {
    for (const tMessageItem& item : reply.parameters)
        if (item.key == keyErrorNumber && item.desc.data != std::vector<UInt8>(4, 0)) return true;
    return false;
}

} // namespace

bool SecondLaunch::SendToRunningCopy(const std::vector<std::string>& paths) {
    return SendToRunningCopy(paths, SocketFolder::DefaultPath());
}

bool SecondLaunch::SendToRunningCopy(const std::vector<std::string>& paths, const std::string& folderPath) {
    TransportClient client;
    if (client.Connect(folderPath) != noErr) return false;
    tMessage reply;
    return client.Exchange(OpenDocumentsMessage(paths), reply, kTakeTimeoutMillis) == noErr && !Refused(reply);
}
