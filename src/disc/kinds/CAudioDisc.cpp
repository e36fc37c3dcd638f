/*
 * Names and describes an audio disc, and takes sound files into it. The name is built on demand
 * from the CD-Text of entry 0, falling back to the base class's name when both strings are empty.
 * Setting a name runs the other way: it is stored in the base class and then cut at the separator
 * into performer and title. The descriptions are put together from the audio track count and
 * string resources, so they follow the track list without stored text.
 */
#include "src/disc/kinds/CAudioDisc.h"

#include "base/MacErrors.h"
#include "platform/corefoundation/CFString.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

namespace {
constexpr short kDescriptionStrings = 222;
constexpr short kTracksItem = 2;
constexpr short kTrackItem = 3;
constexpr short kNoTracksItem = 7;
constexpr short kAudioCDItem = 10;
constexpr short kDiscNameStrings = 215;
constexpr short kUntitledItem = 16;
} // namespace

// The string is built on the first call and shared after that. Joining and splitting both use it,
// so a name is cut at the same characters that joined it.
const TCFString& CAudioDisc::ArtistTitleSeparator() {
    static const TCFString separator(" - ");
    return separator;
}

CAudioDisc::CAudioDisc() : CDisc(0, kDiscType, false) {}

CAudioDisc::~CAudioDisc() = default;

// The comparison must come before the assignment; setting the same subtype again does not mark the
// disc as changed.
void CAudioDisc::SetDiscSubtype(long subtype) {
    if (subtype != fSubtype) SetChanged(true);
    fSubtype = subtype;
}

OSErr CAudioDisc::ChooseData(const TFSSpec* spec, void*) {
    // A refused file has been named to the user already; the caller (a
    // script's add) must still learn that nothing was added.
    if (spec && !UDisc::AddAudioTrack(this, *spec, 32000, nullptr, nullptr)) return OSErr(kSilentErr);
    return noErr;
}

CTrack* CAudioDisc::CreateNewDataTrack() { LException::Throw(paramErr); }

// Asks the virtual tests instead of fSubtype, so a subclass that overrides them changes this
// answer too.
Boolean CAudioDisc::RequiresBlankMedia() { return IsEnhanced() || IsMixedMode(); }

// The items begin with their own space.
TCFString CAudioDisc::TrackCountText(long count) {
    return TCFString::Int(count) + TCFString(kDescriptionStrings, count == 1 ? kTrackItem : kTracksItem);
}

void CAudioDisc::GetDescription(TCFString& title, TCFString& text) {
    long count = GetNumAudioTracks();
    text = count < 1 ? TCFString(kDescriptionStrings, kNoTracksItem) : TrackCountText(count);
    title = TCFString(kDescriptionStrings, kAudioCDItem);
}

// The outputs are cleared first, so a disc without audio tracks returns empty strings, not the
// caller's old ones. extra may be null.
void CAudioDisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    name = TCFString();
    text = TCFString();
    if (extra) *extra = TCFString();
    long count = GetNumAudioTracks();
    if (count < 1) return;
    name = GetDiscName();
    if (name.IsEmpty()) name = TCFString(kDiscNameStrings, kUntitledItem);
    text = TrackCountText(count);
}

// Performer "Ann" and title "Blue" give "Ann - Blue"; without a performer the separator is left
// out as well.
TCFString CAudioDisc::GetDiscName() {
    TCFString performer = GetCDTextInfo(0, 1);
    TCFString name = performer.IsEmpty() ? TCFString() : performer + ArtistTitleSeparator();
    name += GetCDTextInfo(0, 0);
    return name.IsEmpty() ? CDisc::GetDiscName() : name;
}

void CAudioDisc::SetDiscName(const TCFString& name) {
    // An unchanged name stops here, so the CD-Text is not split again.
    if (name == GetDiscName()) return;
    CDisc::SetDiscName(name);
    SplitName(name);
}

// With several separators the current performer or title says where the
// split falls, so that a performer or title that holds " - " itself stays
// whole.
void CAudioDisc::SplitName(const TCFString& name) {
    const TCFString& separator = ArtistTitleSeparator();
    const long sepLength = separator.Length();
    CFRange first = name.Find(separator);
    CFRange last = name.Find(separator, kCFCompareBackwards);
    // Without a separator the whole name becomes the title.
    if (first.location < 0) {
        SetCDTextInfo(0, 0, name);
        return;
    }
    auto splitAt = [&](CFRange at) {
        SetCDTextInfo(0, 1, name.Substring(0, at.location));
        long after = at.location + sepLength;
        SetCDTextInfo(0, 0, name.Substring(after, name.Length() - after));
    };
    // The forward and backward searches meet at the same place when there is just one separator,
    // so the cut is unambiguous.
    if (first.location == last.location) {
        splitAt(first);
        return;
    }
    // Track 0's own strings: a title read here would fall back to the name.
    TCFString performer = GetCDTextInfo(0, 1);
    if (!performer.IsEmpty() && name.HasPrefix(performer, false)) {
        CFRange rest = {performer.Length(), name.Length() - performer.Length()};
        CFRange at = name.FindInRange(rest, separator);
        if (at.location >= 0) {
            long after = at.location + sepLength;
            SetCDTextInfo(0, 0, name.Substring(after, name.Length() - after));
            return;
        }
    }
    splitAt(last);
}
