// The online CD-title database: look-up and submission of the names of an
// audio CD through the title-database client library, and the service's
// classic disc id.
#pragma once

#include "base/MacTypes.h"
#include "kits/CDDBCarbonLib.h"
#include "src/foundation/text/TCFString.h"

class CProgressDLOG;
class CTOC;
class CTitles;

class UCDDB {
public:
    // Looks the disc up and copies what the service knows into the titles,
    // which then go to the local title file. 0 when the look-up ran (whether
    // or not something was found), -1 when the service cannot be used, else
    // the code of a failure that was shown.
    static short GetTitles(CTitles* titles);
    // Sends the titles to the service, in its test mode, under the genre the
    // user chooses; the chosen genre's id is kept in the titles. The same
    // results as GetTitles.
    static short SubmitTitles(CTitles* titles);
    // The library's control object once the service was set up; else null.
    static CddbObject GetControl() { return cCDDBControl; }

    // The dialog of a look-up and its strings.
    static constexpr short kProgressDialog = 7208;
    static constexpr short kMessages = 251;
    static constexpr short kSubmittedItem = 14;
    // Roles whose credit names a composer: this one, and those that begin
    // with the second.
    static constexpr char kComposerRole[] = "Composer";
    static constexpr char kSongwriterRole[] = "Songwriter";
    // Preference keys of the program's client id and tag at the service.
    static constexpr char kClientIDKey[] = "CDDBClientID";
    static constexpr char kClientTagKey[] = "CDDBClientTag";

    // The service's 32-bit disc id: digit sums of the track starts, the
    // length of session 1 in seconds and its track count.
    static unsigned long GetCDDBID(CTOC& toc);
    // The service's text form of a table of contents: the disc address of
    // every track of session 1, then of its lead-out, separated by blanks.
    static constexpr long kTOCTextSize = 1024;
    static void GetCddbTOC(CTOC* toc, char* text);

private:
    static long cddb_sum(int n);
    static bool CDDBSetup();
    static bool CDDBInitialize();
    static CddbStatus CDDBRegisterUser();
    static void CDDBInstallCallBacks(CProgressDLOG* dialog);
    static CddbStatus CDDBGetDiscData(CProgressDLOG* dialog, CTOC* toc, CddbObject& disc);
    static void ExtractTitles(CTitles& titles, CddbObject disc);
    static CddbObject CreateCddbDiscFromTitles(CTitles& titles);
    static CddbStatus CDDBSubmitDiscData(CProgressDLOG* dialog, CddbObject disc);
    // The look-up's progress dialog, shown with Stop.
    static CProgressDLOG* MakeProgressDialog();
    static CddbStatus GenreIDToGenreName(const char* id, TCFString& name);
    static CddbStatus RoleIDToRoleName(const char* id, TCFString& name);
    static CddbStatus GetComposerFromCredits(CddbObject credits, TCFString& name);
    static CddbStatus GetComposerFromCredit(CddbObject credit, TCFString& name);
    // Takes the credits' composer into the track's entry (0 the disc) and
    // releases the credits.
    static void TakeComposer(CddbObject credits, CTitles& titles, short track);
    static void CDDBCommandProgressCallback(int32_t, int32_t code, int32_t, int32_t, intptr_t dialog);
    static void CDDBSynchronousIdleCallback(intptr_t dialog);
    // Shows a failure unless it is one the program never reports.
    static void Alert(CddbStatus status);
    static bool IsQuiet(CddbStatus status);

    static CddbObject cCDDBControl;
    static bool cCDDBIsInitialized;
    static long cLastProgressCode;
};
