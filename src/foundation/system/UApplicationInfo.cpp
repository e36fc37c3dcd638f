/*
 * Answers questions about the running program and its system from the resource, script, Gestalt
 * and process managers. The functions are largely independent; only the Japanese test keeps its
 * answer, and the bold face choice rests on it. Gestalt failures come back as 0, while the process
 * lookup passes on its result code.
 */
#include "src/foundation/system/UApplicationInfo.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "base/Gestalt.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/events/Events.h"
#include "corefoundation/CFUUID.h"
#include "carbon/processes/ProcessInformation.h"
#include "carbon/processes/ScriptManager.h"
#include "resources/Resources.h"
#include "text/TextEncodings.h"

#include <cctype>
#include <cstring>

namespace {

constexpr Size kVersRegionOffset = 4;
constexpr Size kVersShortStringOffset = 6;
constexpr short kLangJapanese = 11;
constexpr TextEncoding kTextEncodingMacJapanese = 1;
constexpr short kBold = 1;
constexpr short kPlain = 0;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipPeriod(const char*& p) {
    if (*p == '.') ++p;
}

UInt32 StageOf(char letter) {
    switch (letter) {
    case 'd':
        return 0x20;
    case 'a':
        return 0x40;
    case 'b':
        return 0x60;
    default:
        return 0x80;
    }
}

} // namespace

Handle GetVersion(Str255 shortVersion, short* region) {
    shortVersion[0] = 0;
    if (region) *region = 0;
    Handle vers = GetResource('vers', 1);
    // A resource of 6 bytes or fewer lacks even the string's length byte at offset 6, so it counts
    // as missing.
    if (!vers || GetHandleSize(vers) <= Size(kVersShortStringOffset)) return nullptr;
    if (region) *region = short(ReadBE16(*vers + kVersRegionOffset));
    const UInt8* text = reinterpret_cast<const UInt8*>(*vers + kVersShortStringOffset);
    // The length byte is capped by the resource's real size: a 10-byte resource yields at most 10
    // - 6 - 1 = 3 characters, even if the byte says 5.
    Size length = std::min<Size>(text[0], GetHandleSize(vers) - Size(kVersShortStringOffset) - 1);
    shortVersion[0] = UInt8(length);
    std::memcpy(shortVersion + 1, text + 1, size_t(length));
    return vers;
}

short GetSystemLanguage() {
    return short(GetScriptVariable(smSystemScript, smScriptLang));
}

short GetAppLanguage() {
    return GetSystemLanguage();
}

bool AppIsJapanese() {
    static const bool sJapanese = GetApplicationTextEncoding() == kTextEncodingMacJapanese;
    return sJapanese;
}

short GetBoldFaceValue() {
    return AppIsJapanese() ? kPlain : kBold;
}

long GetGestaltResult(OSType selector) {
    SInt32 response = 0;
    // An error and a genuine response of 0 look the same to the caller.
    return Gestalt(selector, &response) == noErr ? long(response) : 0;
}

short GetAUXVersion() {
    return short(GetGestaltResult('a/ux') >> 8);
}

// "1.2.3b4" gives 0x01236004. Anything before the first digit is skipped, minor and revision take
// one digit each, and null or empty text gives 0x8000, a release with all numbers 0.
UInt32 VersionStrToNum(const char* text) {
    UInt32 stage = 0x80;
    if (!text || !*text) return stage << 8;
    const char* p = text;
    while (*p && !IsDigit(*p))
        ++p;
    UInt32 major = 0;
    while (IsDigit(*p))
        major = major * 10 + UInt32(*p++ - '0');
    UInt32 minor = 0, revision = 0;
    SkipPeriod(p);
    if (IsDigit(*p)) minor = UInt32(*p++ - '0');
    SkipPeriod(p);
    if (IsDigit(*p)) revision = UInt32(*p++ - '0');
    SkipPeriod(p);
    if (*p == 'd' || *p == 'a' || *p == 'b' || *p == 'r') stage = StageOf(*p++);
    SkipPeriod(p);
    UInt32 prerelease = 0;
    // Each digit fills four bits, so "12" becomes 0x12, not 12; the mask below keeps the last two
    // digits.
    while (IsDigit(*p))
        prerelease = (prerelease << 4) | UInt32(*p++ - '0');
    return (major << 24) | ((minor & 0xF) << 20) | ((revision & 0xF) << 16) | (stage << 8) |
           (prerelease & 0xFF);
}

void SmartCreateGuid(unsigned char id[16]) {
    // A random identifier from the system when it gives one. The counters alone
    // repeat: the tick count is 0 for the first sixtieth of a second of a run,
    // which made every identifier of that moment all zeros.
    if (CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault)) {
        CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
        CFRelease(uuid);
        std::memcpy(id, &bytes, 16);
        return;
    }
    UInt64 ticks = UInt64(TickCount()) + 1;
    UInt64 micro = MicrosecondsNow();
    UInt64 uptime = UInt64(CurrentClock().MonotonicNanos());
    WriteBE64(id, micro * ticks);
    WriteBE64(id + 8, uptime * ticks);
}

OSErr GetAppFSSpec(FSSpec* spec) {
    ProcessSerialNumber current = {0, kCurrentProcess};
    ProcessInfoRec info = {};
    // The call needs the record's size set beforehand. The name pointer stays null from the zeroed
    // record, so no name is copied.
    info.processInfoLength = sizeof info;
    info.processAppSpec = spec;
    return GetProcessInformation(&current, &info);
}

void PullApplicationToFront() {
    // EventAvail leaves what it finds in the queue, so these looks take no input from the program.
    EventRecord event;
    for (int i = 0; i < 3; ++i) EventAvail(everyEvent, &event);
}
