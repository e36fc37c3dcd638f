// The picture check of a CD Extra folder: the jacket pictures and their
// MPEG still companions in PICTURES.
#include "src/contents/cdextra/CCDplus.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

#include <cctype>
#include <ctime>

namespace {

enum : short { kMissingItem = 3, kStrangePictureItem = 4, kNoJacketItem = 8, kRealTimeItem = 13, kBothStillsItem = 15 };

TCFString Name(const std::string& text) { return TCFString(text.c_str()); }

// Posts the message before it throws, since kSilentErr itself carries no text. p1 and p2 fill the
// second and third message parameters.
[[noreturn]] void Stop(short item, const std::string& p1 = std::string(), const std::string& p2 = std::string()) {
    UMessenger::ParamText(TCFString(), Name(p1), Name(p2), TCFString());
    UMessenger::PostMessage(CCDplus::kMessages, item);
    LException::Throw(kSilentErr);
}

// Turns JACKET01.00J and 'P' into JACKET01.00P. An empty name stays empty, because back() needs at
// least one character.
std::string WithLast(std::string name, char last) {
    if (!name.empty()) name.back() = last;
    return name;
}

} // namespace

// Judges by the local offset from UTC. The division drops the fraction towards zero, so an offset
// of +3:30 gives 3 and still counts, while +4:00 does not.
bool Europe() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long hours = local.tm_gmtoff / 3600;
    return hours >= -4 && hours <= 3;
}

// Only fnfErr means that the picture is absent. Any other error throws, so that a failed lookup is
// not taken for a missing file.
bool CCDplus::HasPicture(const std::string& name) {
    tISO9660Node node{};
    const OSErr err = fBuilder->GetNodeInfo(GetPICTURESdir(), Name(name), node);
    if (err != noErr && err != fnfErr) LException::Throw(err);
    return err == noErr;
}

// Makes sure that exactly one still of a pair exists, and hands its name back through the first
// argument. Two stills of the same pair stop the work; when there is none, one is added from the
// resources.
void CCDplus::AddMPEGIfMissing(std::string& name, char first, char second, short resourceBase) {
    const UInt32 pictures = GetPICTURESdir();
    const bool hasFirst = HasPicture(WithLast(name, first));
    const bool hasSecond = HasPicture(WithLast(name, second));
    if (hasFirst && hasSecond) {
        name = WithLast(name, first);
        Stop(kBothStillsItem);
    }
    if (hasFirst || hasSecond) {
        name = WithLast(name, hasFirst ? first : second);
    } else {
        const bool europe = Europe();
        name = WithLast(name, europe ? first : second);
        // The base 1, 2 or 3 picks the pair and the added 3 the European set: base 2 gives
        // resource 5 there and 2 elsewhere.
        Handle still = GetResource('MPEG', short(resourceBase + (europe ? 3 : 0)));
        if (!still) LException::Throw('nilP');
        // Once detached, the handle no longer belongs to the resource file, so it can be given to
        // the builder. If the builder refuses it, it must be disposed here.
        DetachResource(still);
        const OSErr err = fBuilder->AddMemoryFile(pictures, Name(name), still, true, nullptr);
        if (err) {
            DisposeHandle(still);
            LException::Throw(err);
        }
    }
    // Reached for a still that was found as well as for one just added, so both get the same mark.
    const OSErr err = fBuilder->SetIsRTF(pictures, Name(name), true, false);
    if (err) LException::Throw(err);
}

// A missing first jacket throws at once. A still without its jacket or an unknown name only posts
// a message and makes the result false, so one pass reports them all.
bool CCDplus::CheckPictureIntegrity() {
    if (!HasPicture("JACKET01.00J")) Stop(kNoJacketItem);
    const UInt32 pictures = GetPICTURESdir();
    bool good = true;
    // Stills added for a jacket come after it in the folder's order and
    // are checked in their turn.
    for (long i = 1; i <= fBuilder->GetNumSubnodes(pictures); ++i) {
        TCFString item;
        if (OSErr err = fBuilder->GetName(pictures, i, item)) LException::Throw(err);
        char text[256] = {};
        item.UTF8(255, text);
        std::string name = text;
        // Upper case serves only to choose the case; the name itself keeps its spelling. An empty
        // name gives 0 and ends up as a strange picture.
        const char last = name.empty() ? 0 : char(std::toupper(UInt8(name.back())));
        switch (last) {
        // Each jacket needs three stills, one from each pair: for JACKET01.00J these end in P or
        // N, in A or T, and in L or S.
        case 'J': {
            std::string still = name;
            AddMPEGIfMissing(still, 'P', 'N', 1);
            still = name;
            AddMPEGIfMissing(still, 'A', 'T', 2);
            still = name;
            AddMPEGIfMissing(still, 'L', 'S', 3);
            break;
        }
        case 'A': case 'L': case 'N': case 'P': case 'S': case 'T': {
            if (fBuilder->SetIsRTF(pictures, item, true, false) != noErr) Stop(kRealTimeItem, name);
            const std::string jacket = WithLast(name, 'J');
            if (!HasPicture(jacket)) {
                UMessenger::ParamText(TCFString(), Name(jacket), Name("PICTURES"), TCFString());
                UMessenger::PostMessage(kMessages, kMissingItem);
                good = false;
            }
            break;
        }
        default:
            UMessenger::ParamText(TCFString(), Name(name), TCFString(), TCFString());
            UMessenger::PostMessage(kMessages, kStrangePictureItem);
            good = false;
        }
    }
    return good;
}
