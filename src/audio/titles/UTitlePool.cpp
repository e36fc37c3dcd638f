/*
 * Keeps one CTitles per disc id in memory and passes reads and changes of a disc's names to that
 * entry, making it on first use. For the online database it first gives the entry a table of
 * contents, from the caller's list or from a drive, then hands it to UCDDB. The entries point to
 * tables they do not own, so tables from a list are held here as long as the entries. The second
 * half finds names for a disc that has none, trying stored titles, then CD-Text, then the user.
 */
#include "src/audio/titles/UTitlePool.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/CCDRemote.h"
#include "src/audio/titles/CTitles.h"
#include "src/audio/titles/UCDDB.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/cdtext/CDTextGroup.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Held by pointer, so a CTitles stays at its address when the vector grows; callers may keep one
// until FlushIfNecessary drops the entries.
std::vector<std::unique_ptr<CTitles>> cTitles;
// A table of contents from the caller's list, kept while titles use it.
std::vector<std::unique_ptr<CTOC>> cListTOCs;
// Ticks are sixtieths of a second, so this is about ten seconds.
constexpr UInt32 kAskAgainTicks = 600;
} // namespace

unsigned long UTitlePool::cRemoteModDate = 0;
unsigned long UAudioCDTitles::cLastDiscID = 0;
unsigned long UAudioCDTitles::cExpirationTicks = 0;

// A linear search by id. An entry that exists is returned as it is and count is ignored.
CTitles* UTitlePool::GetTitles(unsigned long discID, short count) {
    for (auto& titles : cTitles)
        if (titles->GetDiscID() == discID) return titles.get();
    cTitles.push_back(std::make_unique<CTitles>(discID, count));
    return cTitles.back().get();
}

CTitles* UTitlePool::GetTitlesFromTOC(CTOC& toc) { return GetTitles(CCDRemote::GetDiscID(toc), toc.NumTracks()); }

TCFString UTitlePool::GetTrackTitle(unsigned long id, short track) { return GetTitles(id, 0)->GetTrackTitle(track); }
void UTitlePool::SetTrackTitle(unsigned long id, short track, const TCFString& text) {
    GetTitles(id, 0)->SetTrackTitle(track, text);
}
TCFString UTitlePool::GetDiscTitle(unsigned long id) { return GetTitles(id, 0)->GetDiscTitle(); }
void UTitlePool::SetDiscTitle(unsigned long id, const TCFString& text) { GetTitles(id, 0)->SetDiscTitle(text); }
TCFString UTitlePool::GetTrackArtist(unsigned long id, short track) { return GetTitles(id, 0)->GetTrackArtist(track); }
void UTitlePool::SetTrackArtist(unsigned long id, short track, const TCFString& text) {
    GetTitles(id, 0)->SetTrackArtist(track, text);
}
TCFString UTitlePool::GetDiscArtist(unsigned long id) { return GetTitles(id, 0)->GetDiscArtist(); }
void UTitlePool::SetDiscArtist(unsigned long id, const TCFString& text) { GetTitles(id, 0)->SetDiscArtist(text); }
bool UTitlePool::HasCustomTitles(unsigned long id) { return GetTitles(id, 0)->HasCustomTitles(); }
TCFString UTitlePool::GetTrackTitle(CTOC& toc, short track) { return GetTitlesFromTOC(toc)->GetTrackTitle(track); }
TCFString UTitlePool::GetTrackArtist(CTOC& toc, short track) { return GetTitlesFromTOC(toc)->GetTrackArtist(track); }

TCFString UTitlePool::GetDiscTitleAndArtist(unsigned long id) {
    CTitles* titles = GetTitles(id, 0);
    return titles->GetDiscArtist() + TCFString(" - ") + titles->GetDiscTitle();
}

short UTitlePool::GetTitlesFromCDDB(unsigned long discID, CArray* tocList) {
    try {
        CTitles* titles = GetTitles(discID, 0);
        if (tocList) {
            std::unique_ptr<CTOC> match;
            // CArray counts from 1. The loop ends at the first table with the wanted id, so later
            // duplicates are not looked at.
            for (long i = 1; i <= tocList->GetNumItems() && !match; ++i) {
                auto toc = std::make_unique<CTOC>();
                tocList->GetArrayItem(toc.get(), i);
                if (toc->GetDiscID() == discID) match = std::move(toc);
            }
            // Leaves before SetTOC, so the titles keep the table they had.
            if (!match) return 1;
            titles->SetTOC(match.get());
            // Moving the pointer does not move the table, so the address just given to the titles
            // stays good.
            cListTOCs.push_back(std::move(match));
        } else if (CTOC* toc = UCDDriverPool::TOCFromDiscID(discID)) {
            titles->SetTOC(toc);
        }
        // With no list and no drive holding the disc, the look-up runs with the table the titles
        // already had.
        return UCDDB::GetTitles(titles);
    } catch (const LException& e) {
        return short(e.GetErrorCode());
    }
}

// The drive pool's table serves this submission only: the titles go back to
// the one they had, which outlives it.
short UTitlePool::SubmitTitlesToCDDB(unsigned long discID) {
    CTitles* titles = GetTitles(discID, 0);
    CTOC* toc = UCDDriverPool::TOCFromDiscID(discID);
    // Nothing has been changed yet, so there is no table to put back. Unlike GetTitlesFromCDDB,
    // this method lets exceptions reach its caller.
    if (!toc) LException::Throw(kSilentErr);
    CTOC* had = titles->GetTOC();
    titles->SetTOC(toc);
    short result = 0;
    try {
        result = UCDDB::SubmitTitles(titles);
    } catch (...) {
        titles->SetTOC(had);
        throw;
    }
    titles->SetTOC(had);
    return result;
}

void UTitlePool::Save() {
    for (auto& titles : cTitles)
        titles->Save(true);
    // Read after the saves, so a change of date they cause is not taken for a change from outside.
    cRemoteModDate = CCDRemote::GetRemoteModDate();
}

bool UTitlePool::FlushIfNecessary() {
    if (CCDRemote::GetRemoteModDate() == cRemoteModDate) return false;
    Save();
    while (!cTitles.empty())
        cTitles.pop_back();
    cListTOCs.clear();
    return true;
}

long UTitlePool::CountForTesting() { return long(cTitles.size()); }

void UTitlePool::DisposeForTesting() {
    // The entries let go of their tables before either list is emptied.
    for (auto& titles : cTitles)
        titles->SetTOC(nullptr);
    cTitles.clear();
    cListTOCs.clear();
    cRemoteModDate = 0;
}

void UAudioCDTitles::CheckDiscTitle(unsigned long discID) {
    // The order matters: GetCDText reads the drive, so it is tried only when there are no custom
    // titles, and the user is asked only when both fail.
    if (discID == 0 || UTitlePool::HasCustomTitles(discID) || GetCDText(discID)) return;
    UInt32 now = TickCount();
    if (cExpirationTicks < now) cLastDiscID = 0;
    if (cLastDiscID != discID) AskForDiscTitle(discID);
    cLastDiscID = discID;
    // Counted from after the question, so time spent answering does not use up the wait. A
    // repeated call for the same disc starts the wait anew.
    cExpirationTicks = TickCount() + kAskAgainTicks;
}

// One read of as much as a reply can hold: a drive layer that fits a
// reply's length to a short buffer cannot tell the whole length through a
// 4-byte probe.
bool UAudioCDTitles::GetCDText(unsigned long discID) {
    TDriver drive = UCDDriverPool::DriverFromDiscID(discID);
    if (drive.IsEmpty()) return false;
    constexpr long kMaxReply = 65535;
    std::vector<char> data(kMaxReply, 0);
    if (drive.GetCDText(data.data(), kMaxReply) != 0) return false;
    // The length field leaves out its own two bytes: a field of 38 means 40 bytes in all, 4 of
    // header and 36 of text packs. The buffer starts as zeros, so a reply that fills in nothing
    // gives 2 and is refused below.
    long total = std::min<long>(ReadBE16(reinterpret_cast<UInt8*>(data.data())) + 2, kMaxReply);
    if (total <= 4) return false;
    CDTextGroup group(data.data() + 4, total - 4);
    // Index 0 carries the names of the disc itself, so a disc of 10 tracks takes 11 rounds.
    for (short i = 0; i <= group.GetNumTracks(); ++i) {
        UTitlePool::SetTrackArtist(discID, i, group.GetArtist(i));
        UTitlePool::SetTrackTitle(discID, i, group.GetTitle(i));
    }
    return true;
}

void UAudioCDTitles::ResetForTesting() {
    cLastDiscID = 0;
    cExpirationTicks = 0;
}
