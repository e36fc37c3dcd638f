/*
 * Looks up a disc's titles with the CD-title service and submits the user's own. GetTitles and
 * SubmitTitles both open a progress dialog, set up the shared library control on first use, and
 * install callbacks that keep the dialog moving and cancel on Stop. A lookup turns the table of
 * contents into a service disc and copies its fields into CTitles; a submission builds a service
 * disc from CTitles, has the genre confirmed and sends it. Library calls give status codes, which
 * Alert shows unless they are quiet; an LException is caught in the two entry methods.
 */
#include "src/audio/titles/UCDDB.h"

#include "base/Clock.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/audio/CTOC.h"
#include "src/audio/titles/CDDBBinding.h"
#include "src/audio/titles/CFuzzyDLOG.h"
#include "src/audio/titles/CGenreDLOG.h"
#include "src/audio/titles/CTitles.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/text/MSF.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

CddbObject UCDDB::cCDDBControl = nullptr;
bool UCDDB::cCDDBIsInitialized = false;
// The last progress code seen, so that a repeated code does not set the text again.
long UCDDB::cLastProgressCode = 0;

namespace {

constexpr long kUTF8Encoding = 0x08000100;
constexpr short kSearchingItem = 2;
constexpr short kServerUnreachableItem = 6;
constexpr short kNothingFoundItem = 8;
constexpr short kConnectingItem = 10;
constexpr short kTransferItem = 11;
constexpr short kDoneItem = 12;
constexpr short kProgressCodeItem = 1;
constexpr short kDescriptionList = 8101;
constexpr short kServiceNameItem = 62;
constexpr long kTextSize = 256;

TCFString FromCddb(const char* text) { return text ? TCFString(text, kCFStringEncodingUTF8) : TCFString(); }

// UTF-8 cut to the library's 255 bytes; null for an empty text.
const char* ToCddb(const TCFString& text, char* buffer) {
    if (text.IsEmpty()) return nullptr;
    text.UTF8(kTextSize - 1, buffer);
    // The result is buffer itself: two texts passed to one call need two buffers.
    return buffer;
}

std::string Setting(const char* key) {
    TCFString value;
    if (!CPreferences::RestoreNamedString(value, TCFString(key))) return {};
    char buffer[kTextSize];
    return ToCddb(value, buffer) ? std::string(buffer) : std::string();
}

// The service keeps one character of the client's version: the first digit
// of the program's short version text, "1" when it has none.
std::string ClientVersion() {
    constexpr short kVersionResource = 1;
    constexpr long kShortVersionOffset = 6;
    Handle version = GetResource('vers', kVersionResource);
    long size = version ? GetHandleSize(version) : 0;
    if (size > kShortVersionOffset) {
        const auto* bytes = reinterpret_cast<const UInt8*>(*version);
        // The length byte is cut to what the resource really holds. A text of 2.1 has length 3 and
        // gives 2.
        long length = std::min<long>(bytes[kShortVersionOffset], size - kShortVersionOffset - 1);
        for (long i = 0; i + 1 < length; ++i) {
            char c = char(bytes[kShortVersionOffset + 1 + i]);
            if (c >= '0' && c <= '9') return std::string(1, c);
        }
    }
    return "1";
}

// A decimal text, 0 when there is none.
unsigned long Number(const char* text) {
    int value = 0;
    // Only the leading number counts: "12/3" gives 12; a zero or negative number, or a text that
    // does not start with one, gives 0.
    return text && std::sscanf(text, "%d", &value) == 1 && value > 0 ? (unsigned long)value : 0;
}

} // namespace

// 0 and 1 count as success in the set-up calls; -1 is what the methods here return after the user
// has been told or has declined, so no second message follows.
bool UCDDB::IsQuiet(CddbStatus status) {
    return status == 0 || status == 1 || status == -1 || status == CDDBCarbonLib::kCancelled;
}

void UCDDB::Alert(CddbStatus status) {
    if (IsQuiet(status)) return;
    char text[kTextSize] = {0};
    CddbGetErrorString(status, text, sizeof text);
    TCFString message = FromCddb(text);
    ErrorAlert(status, &message);
}

bool UCDDB::CDDBSetup() {
    // The library is set up once per run. A failed attempt leaves the flag false, so the next
    // command tries again.
    if (cCDDBIsInitialized) return true;
    if (CDDBMachInit() != noErr) return false;
    CddbSetResourceMode(1);
    if (CDDBInitialize()) cCDDBIsInitialized = true;
    CddbSetTextEncoding(kUTF8Encoding);
    return cCDDBIsInitialized;
}

bool UCDDB::CDDBInitialize() {
    CddbStatus status = CddbMacInitialize(&cCDDBControl, 0);
    if (status != 0 && status != 1) {
        Alert(status);
        return false;
    }
    if (!cCDDBControl) return true;
    // The client id and tag the service issued are settings, never part of the program.
    std::string id = Setting(kClientIDKey), tag = Setting(kClientTagKey);
    // The control is told the client before it is initialised, and the user is registered last.
    status = CddbControl_SetClientInfo(cCDDBControl, id.c_str(), tag.c_str(), ClientVersion().c_str(), "Kavor");
    if (status == 0 || status == 1) status = CddbControl_Initialize(cCDDBControl, 0, 2);
    if (status != 0 && status != 1) {
        Alert(status);
        return false;
    }
    CddbObject options = nullptr;
    if (CddbControl_GetOptions(cCDDBControl, &options) == 0 && options) {
        if (CddbOptions_PutTestSubmitMode(options, 1) == 0) CddbControl_SetOptions(cCDDBControl, options);
        CddbReleaseObject(options);
    }
    status = CDDBRegisterUser();
    if (status != 0 && status != 1) {
        Alert(status);
        return false;
    }
    return true;
}

// The user is a handle made from the clock; no password is ever given.
CddbStatus UCDDB::CDDBRegisterUser() {
    CddbStatus status = 0;
    int32_t registered = 0;
    // The loop asks again after storing the user info and ends once the library reports a
    // registration or a call fails.
    while ((status = CddbControl_IsRegistered(cCDDBControl, 0, &registered)) == 0 && !registered) {
        CddbObject info = nullptr;
        status = CddbControl_GetUserInfo(cCDDBControl, &info);
        if (status != 0 || !info) break;
        UInt64 now = MicrosecondsNow();
        char handle[64];
        // The two halves of the microsecond clock are written as signed numbers: 5000000000 gives
        // "1 705032704". Each takes at most 11 characters, so 64 bytes are ample.
        std::snprintf(handle, sizeof handle, "%ld %ld", long(SInt32(now >> 32)), long(SInt32(now)));
        status = CddbUserInfo_PutUserHandle(info, handle);
        if (status == 0) status = CddbControl_SetUserInfo(cCDDBControl, info);
        CddbReleaseObject(info);
        if (status != 0) break;
    }
    return status;
}

// The dialog travels as the callbacks' reference, a bare pointer, so it must live until the
// callbacks are taken out; StCallbacks sees to that.
void UCDDB::CDDBInstallCallBacks(CProgressDLOG* dialog) {
    CddbObject options = nullptr;
    if (CddbControl_GetOptions(cCDDBControl, &options) != 0 || !options) return;
    CddbOptions_PutProgressEvents(options, 1);
    CddbSetCommandProgressCallback(&CDDBCommandProgressCallback, reinterpret_cast<intptr_t>(dialog));
    CddbSetSynchronousIdleCallback(&CDDBSynchronousIdleCallback, reinterpret_cast<intptr_t>(dialog));
    CddbControl_SetOptions(cCDDBControl, options);
    CddbReleaseObject(options);
}

// The Stop button raises from the dialog: the running command is cancelled.
void UCDDB::CDDBSynchronousIdleCallback(intptr_t reference) {
    try {
        reinterpret_cast<CProgressDLOG*>(reference)->UpdateProgress(0);
    } catch (...) {
        // Exceptions must not pass through the library's own frames, so Stop is turned into a
        // cancel here.
        int32_t result = 0;
        CddbControl_Cancel(cCDDBControl, &result);
    }
}

void UCDDB::CDDBCommandProgressCallback(int32_t, int32_t code, int32_t, int32_t, intptr_t reference) {
    CProgressDLOG* dialog = reinterpret_cast<CProgressDLOG*>(reference);
    try {
        dialog->UpdateProgress(0);
        if (code == cLastProgressCode) return;
        cLastProgressCode = code;
        TCFString text;
        // Codes 2, 3 and 5 share one text, 4 leaves the old one standing, and an unlisted code is
        // shown as its number.
        if (code == 1)
            text = TCFString(kMessages, kConnectingItem).PlugParams(TCFString(), TCFString(kDescriptionList, kServiceNameItem));
        else if (code == 2 || code == 3 || code == 5)
            text = TCFString(kMessages, kTransferItem);
        else if (code == 6)
            text = TCFString(kMessages, kDoneItem);
        else if (code != 4)
            text = TCFString(kMessages, kProgressCodeItem).PlugParams(TCFString(std::to_string(code).c_str()));
        if (!text.IsEmpty()) {
            dialog->WaitUntilStringWasVisible();
            dialog->SetString(text);
        }
    } catch (...) {
        int32_t result = 0;
        CddbControl_Cancel(cCDDBControl, &result);
    }
}

// Gives a disc only with status 0, and the caller must release it. An exact match is fetched
// directly; for a fuzzy one the user picks a candidate, whose full data is then asked for. An
// unavailable server and a missing match are told here and end in -1, so Alert stays silent.
CddbStatus UCDDB::CDDBGetDiscData(CProgressDLOG* dialog, CTOC* toc, CddbObject& disc) {
    disc = nullptr;
    char text[kTOCTextSize];
    GetCddbTOC(toc, text);
    int32_t kind = CDDBCarbonLib::kNoMatch;
    CddbStatus status = CddbControl_LookupMediaByToc(cCDDBControl, text, 0, &kind);
    if (status == CDDBCarbonLib::kServerUnavailable) {
        UMessenger::PostMessage(kMessages, kServerUnreachableItem);
        status = -1;
    } else if (status == 0 && kind == CDDBCarbonLib::kExactMatch) {
        status = CddbControl_GetMatchedDisc(cCDDBControl, &disc);
    } else if (status == 0 && kind == CDDBCarbonLib::kFuzzyMatch) {
        CddbObject list = nullptr;
        status = CddbControl_GetMatchedDiscs(cCDDBControl, &list);
        long choice = status == 0 ? CFuzzyDLOG::RunFuzzyDLOG(dialog, list) : -1;
        CddbObject candidate = nullptr;
        if (status == 0 && choice < 1) status = -1;
        if (status == 0) status = CddbDiscs_GetDisc(list, int32_t(choice), &candidate);
        if (status == 0) status = CddbControl_GetFullDiscInfo(cCDDBControl, candidate, 0, &disc);
        if (candidate) CddbReleaseObject(candidate);
        if (list) CddbReleaseObject(list);
    } else if (status == 0) {
        UMessenger::PostMessage(kMessages, kNothingFoundItem);
        status = -1;
    }
    if (status != 0 && disc) {
        CddbReleaseObject(disc);
        disc = nullptr;
    }
    Alert(status);
    return status;
}

// name is touched only on success. An empty id gives 1, which is quiet.
CddbStatus UCDDB::GenreIDToGenreName(const char* id, TCFString& name) {
    if (!id || !*id) return 1;
    CddbObject genre = nullptr;
    CddbStatus status = CddbControl_GetGenreInfo(cCDDBControl, id, &genre);
    const char* text = nullptr;
    if (status == 0 && genre) status = CddbGenre_GetName(genre, &text);
    // Copied before the genre that supplied the text is released.
    if (status == 0) name = FromCddb(text);
    if (genre) CddbReleaseObject(genre);
    return status;
}

CddbStatus UCDDB::RoleIDToRoleName(const char* id, TCFString& name) {
    if (!id || !*id) return 1;
    CddbObject role = nullptr;
    CddbStatus status = CddbControl_GetRoleInfo(cCDDBControl, id, &role);
    const char* text = nullptr;
    if (status == 0 && role) status = CddbRole_GetName(role, &text);
    if (status == 0) name = FromCddb(text);
    if (role) CddbReleaseObject(role);
    return status;
}

// 0 with the credited name when the credit's role is a composer's.
CddbStatus UCDDB::GetComposerFromCredit(CddbObject credit, TCFString& name) {
    const char* text = nullptr;
    TCFString role;
    CddbStatus status = CddbCredit_GetId(credit, &text);
    if (status == 0) status = RoleIDToRoleName(text, role);
    if (status != 0) return status;
    // The composer role must match in full, the songwriter role only at its start, so longer
    // songwriter roles count too.
    if (!(role == TCFString(kComposerRole)) && !role.HasPrefix(TCFString(kSongwriterRole), false)) return 1;
    status = CddbCredit_GetName(credit, &text);
    if (status == 0) name = FromCddb(text);
    return status;
}

// The first composer's credit in the list's order; 1 when there is none.
CddbStatus UCDDB::GetComposerFromCredits(CddbObject credits, TCFString& name) {
    int32_t count = 0;
    CddbStatus status = credits ? CddbCredits_GetCount(credits, &count) : 1;
    // Items count from 1. A credit that cannot be read or names another role is passed over.
    for (int32_t i = 1; status == 0 && i <= count; ++i) {
        CddbObject credit = nullptr;
        if (CddbCredits_GetCredit(credits, i, &credit) != 0 || !credit) continue;
        CddbStatus found = GetComposerFromCredit(credit, name);
        CddbReleaseObject(credit);
        if (found == 0) return 0;
    }
    return 1;
}

// Nothing is stored when no credit names a composer.
void UCDDB::TakeComposer(CddbObject credits, CTitles& titles, short track) {
    TCFString name;
    if (credits && GetComposerFromCredits(credits, name) == 0) titles.SetTrackComposer(track, name);
    // The credits belong to this method and are released whether or not a composer was found.
    if (credits) CddbReleaseObject(credits);
}

// A field the service lacks leaves the value already in titles, and the setters ignore an index
// out of range. The closing Save throws on failure, which GetTitles reports.
void UCDDB::ExtractTitles(CTitles& titles, CddbObject disc) {
    const char* text = nullptr;
    if (CddbDisc_GetTitle(disc, &text) == 0 && text) titles.SetDiscTitle(FromCddb(text));
    if (CddbDisc_GetArtist(disc, &text) == 0 && text) titles.SetDiscArtist(FromCddb(text));
    CddbObject credits = nullptr;
    if (CddbDisc_GetCredits(disc, &credits) == 0) TakeComposer(credits, titles, 0);
    TCFString name;
    if (CddbDisc_GetGenreId(disc, &text) == 0 && text && GenreIDToGenreName(text, name) == 0)
        titles.SetDiscGenreID(name);
    if (CddbDisc_GetYear(disc, &text) == 0 && text) titles.SetDiscYear(Number(text));
    if (CddbDisc_GetTotalInSet(disc, &text) == 0 && text) titles.fTotalInSet = Number(text);
    if (CddbDisc_GetNumberInSet(disc, &text) == 0 && text) titles.fNumberInSet = Number(text);
    int32_t compilation = 0;
    // Only the low byte counts: 1 gives true, 256 false.
    if (CddbDisc_GetCompilation(disc, &compilation) == 0) titles.fCompilation = (compilation & 0xFF) != 0;

    int32_t count = 0;
    CddbDisc_GetNumTracks(disc, &count);
    // The disc's own audio tracks in session 1 set the limit; without a table of contents the last
    // index does. With 12 tracks from the service and 10 on the disc, 10 are read.
    short tracks = titles.GetTOC() ? titles.GetTOC()->NumAudioTracksInSession(1) : titles.GetLastIndex();
    for (short i = 1; i <= std::min<long>(count, tracks); ++i) {
        CddbObject track = nullptr;
        if (CddbDisc_GetTrack(disc, i, &track) != 0 || !track) continue;
        if (CddbTrack_GetTitle(track, &text) == 0 && text) titles.SetTrackTitle(i, FromCddb(text));
        if (CddbTrack_GetArtist(track, &text) == 0 && text) titles.SetTrackArtist(i, FromCddb(text));
        credits = nullptr;
        if (CddbTrack_GetCredits(track, &credits) == 0) TakeComposer(credits, titles, i);
        if (CddbTrack_GetGenreId(track, &text) == 0 && text && GenreIDToGenreName(text, name) == 0)
            titles.SetTrackGenreID(i, name);
        if (CddbTrack_GetYear(track, &text) == 0 && text) titles.SetTrackYear(i, Number(text));
        CddbReleaseObject(track);
    }
    // Cleared so that a failed call stores an empty id and not the text of the field before.
    text = nullptr;
    CddbDisc_GetMediaId(disc, &text);
    titles.SetCDDBMediaID(FromCddb(text));
    text = nullptr;
    CddbDisc_GetMuiId(disc, &text);
    titles.SetCDDBMuiID(FromCddb(text));
    titles.Save(false);
}

namespace {
// A library object released on every way out.
struct StReleaseObject {
    // Takes ownership; copying is barred because two owners would release the object twice.
    explicit StReleaseObject(CddbObject object) : fObject(object) {}
    ~StReleaseObject() {
        if (fObject) CddbReleaseObject(fObject);
    }
    StReleaseObject(const StReleaseObject&) = delete;
    StReleaseObject& operator=(const StReleaseObject&) = delete;
    CddbObject fObject;
};

// The callbacks name the dialog of one command: they go with it.
struct StCallbacks {
    bool installed = false;
    ~StCallbacks() {
        // Nothing is taken out unless installed is set, since the library may not be ready before
        // CDDBSetup has succeeded.
        if (!installed) return;
        CddbSetCommandProgressCallback(nullptr, 0);
        CddbSetSynchronousIdleCallback(nullptr, 0);
    }
};
} // namespace

// The caller owns the dialog. Until it is complete, the unique_ptr frees it if a step throws.
CProgressDLOG* UCDDB::MakeProgressDialog() {
    std::unique_ptr<CProgressDLOG> dialog(new CProgressDLOG);
    dialog->IProgressDLOG(kProgressDialog, true, false);
    dialog->SetTotalToDo(-1);
    dialog->SetString(TCFString(kMessages, kSearchingItem).PlugParams(TCFString()));
    dialog->EnableStopButton(true);
    dialog->ShowProgressDLOG(true);
    return dialog.release();
}

// 0 says only that no LException came up; an unmatched disc gives 0 too, as the user has already
// been told. -1 is a failed set-up.
short UCDDB::GetTitles(CTitles* titles) {
    std::unique_ptr<CProgressDLOG> dialog;
    // Declared after dialog and so destroyed first: the callbacks are gone before the dialog they
    // point to is freed.
    StCallbacks callbacks;
    try {
        dialog.reset(MakeProgressDialog());
        if (!CDDBSetup()) return -1;
        // Set before installing, so that callbacks installed halfway are taken out too.
        callbacks.installed = true;
        CDDBInstallCallBacks(dialog.get());
        CddbObject disc = nullptr;
        if (CDDBGetDiscData(dialog.get(), titles->GetTOC(), disc) == 0 && disc) {
            StReleaseObject release(disc);
            ExtractTitles(*titles, disc);
        }
    } catch (const LException& e) {
        ErrorAlert(e);
        return short(e.GetErrorCode());
    }
    return 0;
}

// Gives a submission disc the caller must release, or null when a step failed. Each step runs only
// while status is 0, so the first failure is the one passed to Alert, and what was made up to then
// is released.
CddbObject UCDDB::CreateCddbDiscFromTitles(CTitles& titles) {
    char toc[kTOCTextSize];
    GetCddbTOC(titles.GetTOC(), toc);
    char media[kTextSize], mui[kTextSize], text[kTextSize];
    CddbObject disc = nullptr;
    // media and mui are both read by this one call, so each has its buffer; text is reused from
    // call to call. An id the titles lack goes as null.
    CddbStatus status = CddbControl_GetSubmitDisc(cCDDBControl, toc, ToCddb(titles.GetCDDBMediaID(), media),
                                                  ToCddb(titles.GetCDDBMuiID(), mui), &disc);
    if (status == 0 && !titles.GetDiscArtist().IsEmpty())
        status = CddbDisc_PutArtist(disc, ToCddb(titles.GetDiscArtist(), text));
    if (status == 0) status = CddbDisc_PutTitle(disc, ToCddb(titles.GetDiscTitle(), text));
    if (status == 0 && !titles.GetDiscGenreID().IsEmpty())
        status = CddbDisc_PutGenreId(disc, ToCddb(titles.GetDiscGenreID(), text));
    CddbObject tracks = nullptr;
    if (status == 0) status = CddbDisc_GetTracks(disc, &tracks);
    // An audio CD has at most 99 tracks.
    short count = std::min<short>(titles.GetTOC()->NumAudioTracksInSession(1), 99);
    for (short i = 1; status == 0 && i <= count; ++i) {
        CddbObject track = nullptr;
        status = CddbTracks_GetTrack(tracks, i, &track);
        // An untitled track goes out under its default title.
        if (status == 0) status = CddbTrack_PutTitle(track, ToCddb(titles.GetTrackTitle(i), text));
        if (status == 0 && !titles.GetTrackArtist(i).IsEmpty())
            status = CddbTrack_PutArtist(track, ToCddb(titles.GetTrackArtist(i), text));
        if (track) CddbReleaseObject(track);
    }
    if (tracks) CddbReleaseObject(tracks);
    if (status == 0) return disc;
    if (disc) CddbReleaseObject(disc);
    Alert(status);
    return nullptr;
}

// Sends nothing and gives -1 when the user cancelled or the genres could not be listed. Without a
// genre tree the dialog is skipped and the genre the disc already holds is sent.
CddbStatus UCDDB::CDDBSubmitDiscData(CProgressDLOG* dialog, CddbObject disc) {
    // Zero-filled, so the copy of at most 255 bytes ends in a zero.
    char genre[CGenreDLOG::kGenreIDSize] = {0};
    const char* held = nullptr;
    if (CddbDisc_GetGenreId(disc, &held) == 0 && held) {
        std::strncpy(genre, held, sizeof genre - 1);
    }
    if (!CGenreDLOG::RunGenreDLOG(dialog, genre)) return -1;
    CddbStatus status = CddbDisc_PutGenreId(disc, genre);
    int32_t result = 0;
    if (status == 0) status = CddbControl_SubmitDisc(cCDDBControl, disc, 0, &result);
    Alert(status);
    return status;
}

// Returns 0 also when the user cancels or the submission fails, as that has been dealt with on the
// way. The chosen genre is kept in titles only after a successful submission.
short UCDDB::SubmitTitles(CTitles* titles) {
    std::unique_ptr<CProgressDLOG> dialog;
    StCallbacks callbacks;
    try {
        dialog.reset(MakeProgressDialog());
        if (!CDDBSetup()) return -1;
        callbacks.installed = true;
        CDDBInstallCallBacks(dialog.get());
        CddbObject disc = CreateCddbDiscFromTitles(*titles);
        if (!disc) return 0;
        StReleaseObject release(disc);
        if (CDDBSubmitDiscData(dialog.get(), disc) != 0) return 0;
        // After a submission the disc's genre is the chosen genre's id.
        const char* genre = nullptr;
        CddbDisc_GetGenreId(disc, &genre);
        titles->SetDiscGenreID(FromCddb(genre));
        titles->Save(false);
        // Hidden first, so that the progress dialog does not stay up beside the closing message.
        dialog->HideProgressDLOG();
        UMessenger::PostMessage(kMessages, kSubmittedItem);
    } catch (const LException& e) {
        ErrorAlert(e);
        return short(e.GetErrorCode());
    }
    return 0;
}
