/*
 * Converts between message records and Apple Event Manager descriptors. Incoming parameters go
 * through PutParameters and MakeDesc, which recurses by way of MakeStructured. Outgoing ones go
 * through ReadParameters, ReadDescAt and ReadItems, which call each other for nested values and
 * share one descriptor count. Both ways use ToOtherOrder on plain data, so numbers change byte
 * order exactly once per crossing. Descriptors made along the way are temporaries: the put calls
 * store copies, and each temporary is disposed before the next item.
 */
#include "appleevents/MessageDescs.h"

#include "appleevents/AEInternal.h"
#include "base/MacErrors.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {

using Kind = AEDescStorage::Kind;

// The wire carries numbers big-endian and the descriptors hold them in this
// machine's order: the size of the units to turn, by type (0: bytes as they
// are). Data whose size is not a whole number of units is left alone for the
// handler's own checks to refuse.
size_t SwapUnit(DescType type) {
    switch (type) {
    case typeSInt16:
    case typeQDPoint:
    case typeQDRectangle:
    case typeUnicodeText:
        return 2;
    case typeSInt32:
    case typeUInt32:
    case typeIEEE32BitFloatingPoint:
    case typeEnumerated:
    case typeType:
    case typeKeyword:
    case typeProperty:
    case typeKernelProcessID:
    case typeApplSignature:
    case typeProcessSerialNumber:
        return 4;
    case typeSInt64:
    case typeIEEE64BitFloatingPoint:
        return 8;
    default:
        return 0;
    }
}

// Reversing twice restores the bytes, so the same function serves reading and writing. For
// typeSInt32 the bytes 00 00 01 02 become 02 01 00 00, while 6 bytes of that type stay as they
// are.
void ToOtherOrder(DescType type, std::vector<UInt8>& bytes) {
    if constexpr (std::endian::native == std::endian::big) return;
    size_t unit = SwapUnit(type);
    if (unit == 0 || bytes.size() % unit != 0) return;
    for (size_t at = 0; at < bytes.size(); at += unit)
        std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + unit));
}

OSErr MakeData(const tMessageDesc& in, AEDesc* out) {
    // The message is const and the bytes are turned in place, hence the copy.
    std::vector<UInt8> bytes = in.data;
    ToOtherOrder(in.type, bytes);
    return AECreateDesc(in.type, bytes.data(), Size(bytes.size()), out);
}

// Recurses once for each level of nesting. MessageReader has already held a received message to
// kMessageMaxDepth, and no limit is checked here.
OSErr MakeStructured(const tMessageDesc& in, AEDesc* out) {
    bool keyed = in.shape == MessageShape::record;
    if (!ae_internal::MakeDesc(in.type, keyed ? Kind::kRecord : Kind::kList, out)) return memFullErr;
    for (const tMessageItem& item : in.items) {
        AEDesc desc;
        OSErr err = MessageDescs::MakeDesc(item.desc, &desc);
        // Index 0 appends, which keeps the list's order. In a record a repeated key replaces the
        // earlier value, so the last one wins.
        if (!err) err = keyed ? AEPutKeyDesc(out, item.key, &desc) : AEPutDesc(out, 0, &desc);
        AEDisposeDesc(&desc);
        if (err) {
            // The half-filled container is released with the items already in it, so on failure
            // the caller has nothing to dispose.
            AEDisposeDesc(out);
            return err;
        }
    }
    return noErr;
}

// Asks for the value as the given type and drops the actual type and size, so data must have
// exactly the width of that type.
OSErr GetAttribute(const AppleEvent& event, AEKeyword key, DescType type, void* data, Size size) {
    DescType actualType = 0;
    Size actualSize = 0;
    return AEGetAttributePtr(&event, key, type, &actualType, data, size, &actualSize);
}

} // namespace

OSErr MessageDescs::MakeDesc(const tMessageDesc& in, AEDesc* out) {
    // Initialised before anything can fail, so callers may dispose out whatever the result, as
    // MakeStructured and PutParameters do.
    AEInitializeDesc(out);
    try {
        return in.shape == MessageShape::data ? MakeData(in, out) : MakeStructured(in, out);
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(out);
        return memFullErr;
    }
}

OSErr MessageDescs::ReadDesc(const AEDesc& in, tMessageDesc& out) {
    UInt32 count = 0;
    return ReadDescAt(in, out, 1, count);
}

OSErr MessageDescs::ReadDescAt(const AEDesc& in, tMessageDesc& out, int depth, UInt32& count) {
    // Depth is passed by value and counts levels. The count is shared by reference and adds up
    // over the whole tree. Level 32 and descriptor 65536 still pass; the next ones are refused.
    if (depth > kMessageMaxDepth || ++count > kMessageMaxDescs) return errAECorruptData;
    out.type = in.descriptorType;
    if (const std::vector<UInt8>* bytes = ae_internal::BytesOf(&in)) {
        out.shape = MessageShape::data;
        out.data = *bytes;
        ToOtherOrder(out.type, out.data);
        return noErr;
    }
    return ReadItems(in, out, depth, count);
}

OSErr MessageDescs::ReadItems(const AEDesc& in, tMessageDesc& out, int depth, UInt32& count) {
    // Whatever is not a list, a nested Apple event included, is written with keywords.
    bool keyed = !ae_internal::HasKind(&in, Kind::kList);
    // A list always goes as 'list'; a list kept under another type could not
    // be told from a record of that type.
    out.shape = keyed ? MessageShape::record : MessageShape::list;
    if (!keyed) out.type = typeAEList;
    const std::vector<AEDescStorage::Item>* items = ae_internal::ItemsOf(&in);
    out.items.resize(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
        // List items hold typeWildCard in memory when AEPutDesc appended them, but the message
        // form wants key 0.
        out.items[i].key = keyed ? (*items)[i].key : 0;
        if (OSErr err = ReadDescAt((*items)[i].desc, out.items[i].desc, depth + 1, count)) return err;
    }
    return noErr;
}

OSErr MessageDescs::MakeEvent(const tMessage& message, pid_t sender, AppleEvent* event) {
    AEInitializeDesc(event);
    SInt32 pid = SInt32(sender);
    AEAddressDesc address;
    OSErr err = AECreateDesc(typeKernelProcessID, &pid, sizeof pid, &address);
    if (err) return err;
    err = AECreateAppleEvent(message.eventClass, message.eventID, &address, AEReturnID(message.returnID),
                             message.transactionID, event);
    // The event has its own copy of the address, so this one is released before the error is
    // checked.
    AEDisposeDesc(&address);
    if (err) return err;
    SInt16 source = kAELocalProcess;
    // One mode word carries both settings. With kAEWaitReply | kAECanInteract the interaction is
    // kAECanInteract and a reply is requested.
    SInt32 interaction = SInt32(message.sendMode) & kAEInteractionModeMask;
    Boolean replyRequested = (SInt32(message.sendMode) & kAEReplyModeMask) != kAENoReply;
    if (!err) err = AEPutAttributePtr(event, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    // Without interaction bits no attribute is written, so the event does not claim a level that
    // the sender never set.
    if (!err && interaction) err = AEPutAttributePtr(event, keyInteractLevelAttr, typeSInt32, &interaction, sizeof interaction);
    if (!err) err = AEPutAttributePtr(event, keyReplyRequestedAttr, typeBoolean, &replyRequested, 1);
    if (!err) err = PutParameters(message.parameters, event);
    if (err) AEDisposeDesc(event);
    return err;
}

OSErr MessageDescs::EventMessage(const AppleEvent& event, AESendMode sendMode, tMessage& out) {
    out = tMessage{};
    out.kind = MessageKind::event;
    // Read into a 16-bit local because the attribute is a typeSInt16: written straight into the
    // 32-bit field, it would fill only half of it.
    SInt16 returnID = 0;
    SInt32 transactionID = 0;
    OSErr err = GetAttribute(event, keyEventClassAttr, typeType, &out.eventClass, sizeof out.eventClass);
    if (!err) err = GetAttribute(event, keyEventIDAttr, typeType, &out.eventID, sizeof out.eventID);
    if (!err) err = GetAttribute(event, keyReturnIDAttr, typeSInt16, &returnID, sizeof returnID);
    if (!err) err = GetAttribute(event, keyTransactionIDAttr, typeSInt32, &transactionID, sizeof transactionID);
    if (err) return err;
    out.returnID = returnID;
    out.transactionID = transactionID;
    out.sendMode = UInt32(sendMode);
    return ReadParameters(event, out.parameters);
}

// The return id comes from the caller and not from the reply's attributes. Class, id and send mode
// keep their zero defaults.
OSErr MessageDescs::ReplyMessage(const AppleEvent& reply, SInt32 returnID, tMessage& out) {
    out = tMessage{};
    out.kind = MessageKind::reply;
    out.returnID = returnID;
    return ReadParameters(reply, out.parameters);
}

// Parameters put before a failure stay in the reply, unlike in MakeEvent, which disposes its whole
// event.
OSErr MessageDescs::FillReply(const tMessage& message, AppleEvent* reply) { return PutParameters(message.parameters, reply); }

OSErr MessageDescs::ReadParameters(const AppleEvent& event, std::vector<tMessageItem>& out) {
    const std::vector<AEDescStorage::Item>* items = ae_internal::ItemsOf(&event);
    if (!items) return errAENotAppleEvent;
    // One count for all parameters, each starting at depth 1. MessageReader counts the same way,
    // so a message built here stays within the reader's nesting and descriptor limits.
    UInt32 count = 0;
    try {
        out.resize(items->size());
        for (size_t i = 0; i < items->size(); ++i) {
            out[i].key = (*items)[i].key;
            if (OSErr err = ReadDescAt((*items)[i].desc, out[i].desc, 1, count)) return err;
        }
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSErr MessageDescs::PutParameters(const std::vector<tMessageItem>& parameters, AppleEvent* event) {
    for (const tMessageItem& item : parameters) {
        AEDesc desc;
        OSErr err = MakeDesc(item.desc, &desc);
        if (!err) err = AEPutParamDesc(event, item.key, &desc);
        AEDisposeDesc(&desc);
        if (err) return err;
    }
    return noErr;
}
