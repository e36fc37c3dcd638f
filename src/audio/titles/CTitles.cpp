/*
 * Holds a disc's texts in parallel vectors indexed by track, with index 0 for the disc itself, and
 * moves them between memory and the title files. The constructor sizes the vectors and reads at
 * once: default titles first, then the local title file, then the CD Remote file if the first gave
 * nothing. Setters raise fChanged only for a real difference; Save writes only when it is set, and
 * the destructor saves what is left.
 */
#include "src/audio/titles/CTitles.h"

#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/CCDRemote.h"
#include "src/audio/titles/CCIDBRemote.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

#include <string>

namespace {
constexpr short kDiscTitleItem = 1;
constexpr short kTrackWordItem = 2;
constexpr short kSaveFailedItem = 3;
} // namespace

// Track 7 gives the word, two blanks and 7; track 12 the word, one blank and 12.
TCFString DefaultTitleForTrack(short n) {
    std::string digits = " ";
    digits += n >= 10 ? char('0' + (n / 10) % 10) : ' ';
    digits += char('0' + (n < 0 ? 0 : n % 10));
    return TCFString(CTitles::kStringList, kTrackWordItem) + TCFString(digits.c_str());
}

// With count 0, a disc id of 0x0B123456 gives 11 tracks.
CTitles::CTitles(unsigned long discID, short count)
    : fDiscID(discID), fLastIndex(count ? count : short((discID >> 24) & 0xFF)) {
    fTOC = UCDDriverPool::TOCFromDiscID(discID);
    ICTitles();
}

CTitles::~CTitles() {
    // An exception leaving a destructor would end the program.
    try {
        Save(true);
    } catch (...) {
    }
}

void CTitles::ICTitles() {
    fChanged = false;
    fHasCustomTitles = false;
    size_t count = size_t(fLastIndex) + 1;
    fTitles.assign(count, TCFString());
    fArtists.assign(count, TCFString());
    fComposers.assign(count, TCFString());
    fGenres.assign(count, TCFString());
    fYears.assign(count, 0);
    fDatabaseIDs.assign(2, TCFString());
    fTotalInSet = 1;
    fNumberInSet = 1;
    fCompilation = false;
    Read();
}

TCFString CTitles::Item(const std::vector<TCFString>& items, short i) const {
    return InRange(i) ? items[size_t(i)] : TCFString();
}

TCFString CTitles::GetTrackTitle(short i) const {
    TCFString title = Item(fTitles, i);
    return title.IsEmpty() ? DefaultTitleForTrack(i) : title;
}

void CTitles::SetItem(std::vector<TCFString>& items, short i, const TCFString& text, short last) {
    // last is given for fDatabaseIDs, whose two places do not depend on the track count.
    if (i < 0 || i > (last < 0 ? fLastIndex : last)) return;
    if (items[size_t(i)].EqualString(text, true, true)) return;
    items[size_t(i)] = text;
    fChanged = true;
}

void CTitles::SetTrackYear(short i, unsigned long year) {
    if (!InRange(i) || fYears[size_t(i)] == year) return;
    fYears[size_t(i)] = year;
    fChanged = true;
}

void CTitles::SetDefaultTitles() {
    fTitles[0] = TCFString(kStringList, kDiscTitleItem);
    for (short i = 1; i <= fLastIndex; ++i)
        fTitles[size_t(i)] = DefaultTitleForTrack(i);
    fChanged = false;
    fHasCustomTitles = false;
}

short CTitles::Read() {
    SetDefaultTitles();
    short status = CCIDBRemote::GetTitles(*this);
    if (status != 0) status = CCDRemote::GetTitles(*this);
    if (status == 0) fHasCustomTitles = true;
    // Titles just read are no change; otherwise the destructor would write them back.
    fChanged = false;
    return status;
}

void CTitles::Save(bool report) {
    if (!fChanged) return;
    try {
        short status = CCIDBRemote::PutTitles(*this);
        if (status != 0) LException::Throw(status);
        fHasCustomTitles = true;
        fChanged = false;
    } catch (const LException& e) {
        if (!report) throw;
        UMessenger::ParamText(TCFString(), GetDiscTitle(), TCFString(std::to_string(e.GetErrorCode()).c_str()),
                              TCFString());
        UMessenger::PostMessage(kStringList, kSaveFailedItem);
    }
}
