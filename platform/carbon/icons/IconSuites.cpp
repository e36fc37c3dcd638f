// An icon suite's handle holds its members one after another: type, length
// and data, in host order. Bundle images are members of type 'PNGf'.
#include "carbon/icons/IconServices.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/icons/IconImages.h"
#include "carbon/icons/IconPictures.h"
#include "carbon/icons/IconTheme.h"
#include "resources/Resources.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace carbon_internal::icons;

namespace {

constexpr OSType kPNGMember = 'PNGf';

// Ties a classic resource type to the one selector bit that asks for it.
struct ClassicMember {
    OSType type;
    IconSelectorValue selector;
};
// GetIconSuite walks this table in order, so the members of a suite follow the same order: large
// ones first, then small.
constexpr ClassicMember kClassic[] = {
    {'ICN#', kSelectorLarge1Bit}, {'icl4', kSelectorLarge4Bit}, {'icl8', kSelectorLarge8Bit},
    {'ics#', kSelectorSmall1Bit}, {'ics4', kSelectorSmall4Bit}, {'ics8', kSelectorSmall8Bit},
};

// Writes an eight-byte header and then the data, with no padding. A member of odd length leaves
// the next header unaligned, which is why Members reads headers with memcpy and not through a cast
// pointer.
void Append(std::vector<UInt8>& suite, OSType type, const UInt8* data, size_t size) {
    UInt32 length = UInt32(size);
    const auto* t = reinterpret_cast<const UInt8*>(&type);
    const auto* l = reinterpret_cast<const UInt8*>(&length);
    suite.insert(suite.end(), t, t + 4);
    suite.insert(suite.end(), l, l + 4);
    suite.insert(suite.end(), data, data + size);
}

// The size a bundle file's name gives ("7001-16.png": 16).
int NamedSize(const std::string& path) {
    // The last dash counts, so the minus sign of a negative id does no harm: "-5-32.png" gives 32.
    size_t dash = path.rfind('-');
    return dash == std::string::npos ? 0 : std::atoi(path.c_str() + dash + 1);
}

// Sizes from 32 up answer to the large bits and smaller ones to the small bits; depth plays no
// part, as a PNG has no 1, 4 or 8 bit variant. Size 16 with kSelectorLarge8Bit is refused.
bool Wanted(int size, IconSelectorValue selector) {
    return size >= 32 ? (selector & kSelectorAllLargeData) != 0 : (selector & kSelectorAllSmallData) != 0;
}

// Undoes Append, copying each member out of the handle so that the result does not depend on the
// block staying in place.
std::vector<Member> Members(Handle suite) {
    std::vector<Member> members;
    const auto* p = reinterpret_cast<const UInt8*>(*suite);
    const size_t size = size_t(GetHandleSize(suite));
    // The size is unsigned, so size >= 8 must be tested before size - 8 can be trusted not to
    // wrap.
    for (size_t at = 0; size >= 8 && at <= size - 8;) {
        OSType type;
        UInt32 length;
        std::memcpy(&type, p + at, 4);
        std::memcpy(&length, p + at + 4, 4);
        // Comparing with the bytes left avoids an overflowing sum. In a 20-byte handle a first
        // member may have at most 12 bytes of data; a longer claim ends the walk and keeps what
        // was read before.
        if (length > size - at - 8) break;
        members.push_back({type, std::vector<UInt8>(p + at + 8, p + at + 8 + length)});
        at += 8 + length;
    }
    return members;
}

} // namespace

OSErr GetIconSuite(Handle* theIconSuite, SInt16 theResID, IconSelectorValue selector) {
    if (!theIconSuite) return paramErr;
    *theIconSuite = nullptr;
    std::vector<UInt8> suite;
    for (const ClassicMember& member : kClassic) {
        if (!(selector & member.selector)) continue;
        if (Handle data = GetResource(member.type, theResID)) {
            // Append copies the bytes, so the resource can be released straight after.
            Append(suite, member.type, reinterpret_cast<const UInt8*>(*data), size_t(GetHandleSize(data)));
            ReleaseResource(data);
        }
    }
    // Bundle images are a fallback for the whole suite: one classic member found is enough to
    // leave them out.
    if (suite.empty())
        for (const std::string& path : FindBundleIcons(std::to_string(theResID))) {
            if (!Wanted(NamedSize(path), selector)) continue;
            std::ifstream file(path, std::ios::binary);
            std::vector<UInt8> png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            Append(suite, kPNGMember, png.data(), png.size());
        }
    if (suite.empty()) return resNotFound;
    Handle handle = nullptr;
    // The caller's handle is set only after the copy succeeds; on each error past the null check
    // it stays null.
    if (OSErr err = PtrToHand(suite.data(), &handle, long(suite.size()))) return err;
    *theIconSuite = handle;
    return noErr;
}

OSErr PlotIconSuite(const Rect* theRect, IconAlignmentType, IconTransformType transform, Handle theIconSuite) {
    if (!theRect || !theIconSuite || !*theIconSuite) return paramErr;
    std::vector<Member> members = Members(theIconSuite);
    IconImageSet images = DecodeClassicMembers(members);
    // The classic decoder gets the whole list, and PNG members are then added to the same set, so
    // Best chooses among both kinds.
    for (const Member& member : members)
        if (member.type == kPNGMember) images.Adopt(DecodePNG(member.data.data(), member.data.size()));
    return PlotInPort(*theRect, images.Best(SurfaceSide(*theRect)), transform);
}

OSErr DisposeIconSuite(Handle theIconSuite, Boolean) {
    if (!theIconSuite) return paramErr;
    DisposeHandle(theIconSuite);
    return noErr;
}
