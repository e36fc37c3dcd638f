/*
 * Turns what comes back from an Apple event into text for a terminal: values, error numbers and
 * the list of answered questions. AsText and ItemsAsText call each other, so lists and records of
 * any depth are walked down to their single values. A reply's own error number and text are read
 * apart from the fixed wordings, which are chosen by number alone. Nothing is kept between calls,
 * and descriptors obtained here are disposed here, while those passed in stay the caller's.
 */
#include "KavorctlReply.h"

#include "appleevents/AppleEvents.h"
#include "appleevents/SocketFolder.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// These types hold a four-character code as their data, so AsText prints the characters themselves
// and does not ask for a coercion.
bool IsCode(DescType type) {
    return type == typeType || type == typeEnumerated || type == typeKeyword || type == typeProperty ||
           type == typeApplSignature;
}

} // namespace

// Takes the highest byte first, so the result does not depend on the machine's byte order. Padding
// stays: 0x6E6F2020 becomes "no" followed by two spaces.
std::string KavorctlReply::Code(FourCharCode code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += char((code >> shift) & 0xFF);
    return text;
}

std::string KavorctlReply::AsText(const AEDesc& desc) {
    if (desc.descriptorType == typeNull) return "";
    // Containers must leave before the raw data is read below, since their items are reached
    // through AEGetNthDesc. The outermost level is asked for without braces.
    if (desc.descriptorType == typeAEList || AECheckIsRecord(&desc)) return ItemsAsText(desc, false);
    std::vector<char> data(size_t(AEGetDescDataSize(&desc)));
    AEGetDescData(&desc, data.data(), Size(data.size()));
    if (IsCode(desc.descriptorType) && data.size() == 4) {
        FourCharCode code;
        std::memcpy(&code, data.data(), 4);
        return Code(code);
    }
    if (desc.descriptorType == typeFileURL) return std::string(data.begin(), data.end());
    if (desc.descriptorType == typeSInt16 && data.size() == 2) {
        SInt16 number;
        std::memcpy(&number, data.data(), 2);
        return std::to_string(number);
    }
    AEDesc text;
    // Whatever the manager can turn into UTF-8 is printed that way. The coerced copy is a second
    // descriptor and is disposed before returning.
    if (AECoerceDesc(&desc, typeUTF8Text, &text) == noErr) {
        std::string out(size_t(AEGetDescDataSize(&text)), '\0');
        AEGetDescData(&text, out.data(), Size(out.size()));
        AEDisposeDesc(&text);
        return out;
    }
    // An enumeration of the program's own type ('iSoN', 'wRsP'...).
    if (data.size() == 4) {
        // Reached only when no text coercion exists, so four bytes that do have a text form never
        // end up printed as a code.
        FourCharCode code;
        std::memcpy(&code, data.data(), 4);
        return Code(code);
    }
    return "«" + Code(desc.descriptorType) + ", " + std::to_string(data.size()) + " bytes»";
}

// Only the outermost container puts its items on lines; inner ones are joined by commas within
// braces. The list 1, {2, 3} prints as the line "1" and then the line "{2, 3}".
std::string KavorctlReply::ItemsAsText(const AEDesc& desc, bool nested) {
    long count = 0;
    AECountItems(&desc, &count);
    // Plain list items have no meaningful keyword, so the "key: " prefix is kept for records.
    bool keyed = desc.descriptorType != typeAEList;
    std::string out;
    for (long i = 1; i <= count; ++i) {
        AEKeyword key = 0;
        AEDesc item;
        if (AEGetNthDesc(&desc, i, typeWildCard, &key, &item) != noErr) continue;
        bool inner = item.descriptorType == typeAEList || AECheckIsRecord(&item);
        std::string text = inner ? ItemsAsText(item, true) : AsText(item);
        AEDisposeDesc(&item);
        if (i > 1) out += nested ? ", " : "\n";
        out += keyed ? Code(key) + ": " + text : text;
    }
    return nested ? "{" + out + "}" : out;
}

// Number and text are read independently: a missing number gives 0, a missing string leaves the
// text empty, and either may be present alone.
SInt32 KavorctlReply::ErrorNumber(const AppleEvent& reply, std::string& text) {
    SInt32 number = 0;
    DescType type = 0;
    Size size = 0;
    if (AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, &type, &number, sizeof number, &size) != noErr) number = 0;
    AEDesc errs;
    text.clear();
    if (AEGetParamDesc(&reply, keyErrorString, typeUTF8Text, &errs) == noErr) {
        text.resize(size_t(AEGetDescDataSize(&errs)));
        AEGetDescData(&errs, text.data(), Size(text.size()));
        AEDisposeDesc(&errs);
    }
    return number;
}

std::vector<std::string> KavorctlReply::QuestionsAnswered(const AppleEvent& reply) {
    std::vector<std::string> lines;
    AEDesc text;
    if (AEGetParamDesc(&reply, kQuestionsAnswered, typeUTF8Text, &text) != noErr) return lines;
    std::string all(size_t(AEGetDescDataSize(&text)), '\0');
    AEGetDescData(&text, all.data(), Size(all.size()));
    AEDisposeDesc(&text);
    size_t start = 0;
    // A final newline adds no empty last line, but an empty line in the middle is kept: "a\n\nb\n"
    // gives "a", "" and "b".
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string KavorctlReply::TransportErrorText(OSErr err) {
    std::string folder = SocketFolder::DefaultPath();
    switch (err) {
    case -600:
        return "no copy of Kavor is running for this user (nothing listens in " + folder + ")";
    case -54:
        return "the folder " + folder + " failed its checks (this user's, mode 0700, not a link) or is served by another user";
    case -609:
        return "Kavor closed the connection before it replied";
    case -1712:
        return "no reply came in time";
    default:
        return "the event could not be sent";
    }
}

std::string KavorctlReply::ReplyErrorText(SInt32 number) {
    switch (number) {
    case -43:
        return "no such file or folder";
    case -50:
        return "the program cannot do this (a wrong value, or a part not in this program)";
    case -128:
        return "cancelled";
    case -1708:
        return "the program does not handle this event";
    case -1715:
        return "the event has a parameter the program does not take";
    case -10004:
        return "no document could be made";
    case -10007:
    case -10008:
        return "there is no document";
    case -11003:
        return "there is no recorder";
    case -11004:
        return "Kavor is busy: it writes, or a window waits for the user";
    default:
        return "the event failed";
    }
}
