/*
 * Checks how an error code, with or without a message, becomes an alert, and what happens when
 * that alert cannot be built. The fixture supplies small alert resources and installs an observer
 * that records each request, so the tests can read the chosen alert and its texts after
 * substitution. Cases that end the program run as death tests in a child process and are judged by
 * exit code and stderr. The later tests use the bundle's own resources and then the message
 * parameters directly, whose texts persist from one call to the next.
 */
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CError.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

TCFString S(const char* text) {
    return TCFString(text, kCFStringEncodingUTF8);
}

std::string UTF8Of(const TCFString& s) {
    char text[1024];
    return s.UTF8(sizeof text - 1, text);
}

// Stands in for the alert on the screen: records what would have been shown.
class RecordingAlerts : public InteractionObserver {
public:
    // Keeps a copy of the request, so the tests can examine it after the alert call has returned.
    void AlertAnswered(const AlertRequest& alert, SInt16) override { shown.push_back(alert); }
    std::vector<AlertRequest> shown;
};

class PhasedApplication : public CApplication {
public:
    explicit PhasedApplication(short phase) { fPhase = phase; }
    // Prints a marker that a death test can find on stderr, then returns. The exit code 1 expected
    // there must therefore come from code that runs after it.
    void Exit() override { std::fputs("application exit\n", stderr); }
};

class ErrorAlertTest : public ::testing::Test {
protected:
    // Alerts 251 and 252 have the same items, so tests tell them apart by ID alone. Their two
    // texts take parameters 0 and 1, the second in parentheses: code -43 shows as "(-43)".
    void SetUp() override {
        for (short id : {251, 252}) {
            fResources.AddAlert(id, id, 0);
            fResources.AddItemList(id, {{4, "OK"}, {8, "^0"}, {8, "(^1)"}});
        }
        fResources.AddPascal('Estr', -43, "File not found.");
        SetInteractionObserver(&fAlerts);
    }
    // The observer is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed.
    void TearDown() override { SetInteractionObserver(nullptr); }

    // The one alert shown since the test began, or none.
    std::optional<AlertRequest> OnlyAlert() const {
        // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value.
        EXPECT_LE(fAlerts.shown.size(), 1u);
        if (fAlerts.shown.empty()) return std::nullopt;
        return fAlerts.shown.front();
    }

    TempResourceFile fResources;
    RecordingAlerts fAlerts;
};

// These codes stay silent even with a message at hand, through both forms of ErrorAlert.
TEST_F(ErrorAlertTest, SilentCodesShowNothing) {
    PhasedApplication app(1);
    TCFString message = S("would be shown");
    for (SInt32 code : {1, -128, -2019}) {
        ErrorAlert(code, &message, 0);
        ErrorAlert(LException(code, message));
    }
    EXPECT_TRUE(fAlerts.shown.empty());
}

// With alert ID 0 the phase decides: phase 1 gives 251, while phases 0 and 2 or no application
// give 252. A nonzero ID wins over the phase, as in {1, 252, 252}.
TEST_F(ErrorAlertTest, AlertFollowsTheEventLoopPhase) {
    struct Case {
        int phase; // -1: no application object
        short alertID;
        short expected;
    };
    const Case cases[] = {
        {-1, 0, 252}, {0, 0, 252}, {1, 0, 251}, {2, 0, 252}, {1, 252, 252}, {0, 251, 251},
    };
    for (const Case& c : cases) {
        // Building the object is enough for ErrorAlert to find it, as it is not passed in. The
        // optional destroys it at the end of each round, so the next case starts without it.
        std::optional<PhasedApplication> app;
        if (c.phase >= 0) app.emplace(short(c.phase));
        fAlerts.shown.clear();
        ErrorAlert(-43, nullptr, c.alertID);
        std::optional<AlertRequest> alert = OnlyAlert();
        ASSERT_TRUE(alert) << "phase " << c.phase;
        EXPECT_EQ(alert->alertID, c.expected) << "phase " << c.phase << " alert " << c.alertID;
    }
}

// An empty message counts as no message. The 'nilP' row guards against cutting a code to 16 bits:
// 0x6E696C50 would become 0x6C50, the ID of the decoy 'Estr' added here, but the generic text is
// expected.
TEST_F(ErrorAlertTest, TextIsTheMessageElseTheCodesTextElseTheGenericText) {
    fResources.AddPascal('STR ', 301, "An error occurred.");
    fResources.AddPascal('Estr', short(SInt32('nilP') & 0xFFFF), "wrongly cut code");
    struct Case {
        SInt32 code;
        const char* message; // null: none
        const char* text;
        const char* number;
    };
    const Case cases[] = {
        {-43, "Custom text", "Custom text", "(-43)"},
        {-43, "", "File not found.", "(-43)"},
        {-43, nullptr, "File not found.", "(-43)"},
        {-44, nullptr, "An error occurred.", "(-44)"},
        {SInt32('nilP'), nullptr, "An error occurred.", "(1852402768)"},
    };
    for (const Case& c : cases) {
        fAlerts.shown.clear();
        TCFString message = c.message ? S(c.message) : TCFString();
        // A null pointer and a pointer to an empty string are separate cases, so the message is
        // passed only when the row has one.
        ErrorAlert(c.code, c.message ? &message : nullptr, 0);
        std::optional<AlertRequest> alert = OnlyAlert();
        ASSERT_TRUE(alert);
        ASSERT_EQ(alert->texts.size(), 2u);
        EXPECT_EQ(alert->texts[0], c.text) << c.code;
        EXPECT_EQ(alert->texts[1], c.number) << c.code;
    }
}

TEST_F(ErrorAlertTest, ExceptionsShowTheirMessage) {
    try {
        Failure(-43, 0);
    } catch (const LException& e) {
        ErrorAlert(e);
    }
    ErrorAlert(LException(-36, S("Disk read failed.")));
    // The count also catches a Failure that did not throw, since only one alert would then have
    // been shown.
    ASSERT_EQ(fAlerts.shown.size(), 2u);
    EXPECT_EQ(fAlerts.shown[0].texts[0], "File not found.");
    EXPECT_EQ(fAlerts.shown[1].texts[0], "Disk read failed.");
    EXPECT_EQ(fAlerts.shown[1].texts[1], "(-36)");
}

// Empty parameters leave the earlier texts in place, as EmptyParametersKeepTheirTexts shows.
// Passing an empty string for the missing text would therefore bring back the old message.
TEST_F(ErrorAlertTest, NoTextLeavesNoEarlierMessageBehind) {
    UMessenger::ParamText(S("an earlier message"), TCFString(), TCFString(), TCFString());
    ErrorAlert(-44, nullptr, 0); // no 'Estr', no 'STR ' 301
    std::optional<AlertRequest> alert = OnlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->texts[0].find("earlier"), std::string::npos);
}

TEST_F(ErrorAlertTest, MissingAlertResourcesEndTheProgram) {
    // In this style the child process runs the test again from its start, so the resources set up
    // above exist there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fResources.AddAlert(260, 260, 0); // its 'DITL' 260 is missing
    // Alert 259 has no template at all, while 260 has a template but no item list. Both must end
    // with code 1.
    EXPECT_EXIT(ErrorAlert(-43, nullptr, 259), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(ErrorAlert(-43, nullptr, 260), ::testing::ExitedWithCode(1), "");

    // With the error reporter built, the application gets to exit first.
    PhasedApplication app(1);
    CError error;
    gError = &error;
    EXPECT_EXIT(ErrorAlert(-43, nullptr, 259), ::testing::ExitedWithCode(1), "application exit");
    // The reporter is a local object, so the global pointer must not outlast this test.
    gError = nullptr;
    EXPECT_TRUE(fAlerts.shown.empty());
}

// Without its alert the program cannot show the error, so the shell that
// started it is told instead.
TEST_F(ErrorAlertTest, MissingAlertResourcesNameTheErrorOnStderr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ErrorAlert(-43, nullptr, 259), ::testing::ExitedWithCode(1), "kavor: error -43: File not found\\.");
    // A message passed in replaces the code's own text on stderr, just as it does in the alert.
    TCFString message = S("Disk read failed.");
    EXPECT_EXIT(ErrorAlert(-36, &message, 259), ::testing::ExitedWithCode(1), "kavor: error -36: Disk read failed\\.");
}

TEST(ErrorAlert, TheBundlesAlertsShowTheTextAndTheCode) {
    short refNum = -1;
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &refNum), noErr);
    RecordingAlerts alerts;
    SetInteractionObserver(&alerts);
    ErrorAlert(-43, nullptr, 0);
    ErrorAlert(SInt32('nilP'), nullptr, 0);
    // Cleared before the checks, because a failed ASSERT leaves the test at once and would keep a
    // pointer to the dead observer.
    SetInteractionObserver(nullptr);
    CloseResFile(refNum);

    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].alertID, 252);
    EXPECT_EQ(alerts.shown[0].texts,
              (std::vector<std::string>{"The file could not be found.", "(Error code -43)"}));
    EXPECT_EQ(alerts.shown[0].buttons.at(0).title, "OK");
    EXPECT_EQ(alerts.shown[1].texts.at(0), "An unexpected error occurred.");
}

// An empty string means "leave this one alone", not "clear it". Parameters run from 0 to 3, and
// index 4 reads as empty.
TEST(UMessenger, EmptyParametersKeepTheirTexts) {
    UMessenger::ParamText(S("zero"), S("one"), S("two"), S("three"));
    UMessenger::ParamText(TCFString(), S("new one"), TCFString(), TCFString());
    EXPECT_EQ(UTF8Of(UMessenger::Param(0)), "zero");
    EXPECT_EQ(UTF8Of(UMessenger::Param(1)), "new one");
    EXPECT_EQ(UTF8Of(UMessenger::Param(2)), "two");
    EXPECT_EQ(UTF8Of(UMessenger::Param(3)), "three");
    EXPECT_TRUE(UMessenger::Param(4).IsEmpty());
}

TEST(UMessenger, PresentAlertShowsTheParametersAndAnswersTheItem) {
    TempResourceFile resources;
    resources.AddAlert(400, 400, 0x0008);
    resources.AddItemList(400, {{4, "Cancel"}, {4, "Erase"}, {8, "Erase the disc ^0?"}});
    RecordingAlerts alerts;
    SetInteractionObserver(&alerts);
    UMessenger::ParamText(S("Caf\xC3\xA9"), TCFString(), TCFString(), TCFString());

    EXPECT_EQ(UMessenger::PresentAlert(400, 1), 1); // declined: the cancel item
    SetInteractionObserver(nullptr);
    ASSERT_EQ(alerts.shown.size(), 1u);
    // Only static text items land in texts, so index 0 is the third item of the list. The accented
    // letter must survive substitution intact.
    EXPECT_EQ(alerts.shown[0].texts[0], "Erase the disc Caf\xC3\xA9?");
    EXPECT_EQ(alerts.shown[0].defaultItem, 2);
}

} // namespace
