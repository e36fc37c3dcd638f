/*
 * Builds alert and item list resources in a temporary file, puts them up through the classic alert
 * calls with no user present, and checks the item each call answers. An alert is read into an
 * AlertRequest with its placeholders filled, the current policy picks an answer, and the observer
 * is told both. With no policy set the alert is refused, which answers its cancel item or, lacking
 * one, its default. Policy, observer and the ParamText strings are shared by the whole process, so
 * the fixture resets them around each test.
 */
#include "carbon/dialogs/Dialogs.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/processes/Sound.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps copies of the requests, so a test can look at them after the alert call has returned.
// alerts and answers grow together and share their indexes.
class RecordingObserver : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest& alert, SInt16 itemHit) override {
        alerts.push_back(alert);
        answers.push_back(itemHit);
    }
    void Beeped() override { ++beeps; }

    std::vector<AlertRequest> alerts;
    std::vector<SInt16> answers;
    int beeps = 0;
};

// With this bit set item 2 is the default and item 1 the cancel item; without it the two are
// swapped.
constexpr UInt16 kSecondIsDefault = 0x0008;

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetInteractionObserver(&fObserver);
        // ParamText strings last from one alert to the next, so they are emptied here. The
        // temporaries live until the call is over, which is long enough for their data pointers.
        ParamText(TempResourceFile::Pascal("").data(), TempResourceFile::Pascal("").data(),
                  TempResourceFile::Pascal("").data(), TempResourceFile::Pascal("").data());
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
    }

    // Cancel (item 1) on the left, OK (item 2) on the right.
    void AddOkCancelAlert(short id, UInt16 stages) {
        fResources.AddAlert(id, id, stages);
        // Type 4 is a button and type 8 a static text. Item numbers count from 1 in list order, so
        // the text is item 3.
        fResources.AddItemList(id, {{4, "Cancel"}, {4, "OK"}, {8, "Replace ^0?"}});
    }

    // Null and "" differ: null is passed on and leaves that parameter as it was, while "" becomes
    // an empty Pascal string and clears it.
    static void SetParams(const char* p0, const char* p1, const char* p2, const char* p3) {
        auto pascal = [](const char* text) {
            return text ? TempResourceFile::Pascal(text) : std::vector<UInt8>{};
        };
        // The vectors are held in locals because ParamText is given bare pointers into them.
        std::vector<UInt8> b0 = pascal(p0), b1 = pascal(p1), b2 = pascal(p2), b3 = pascal(p3);
        ParamText(p0 ? b0.data() : nullptr, p1 ? b1.data() : nullptr, p2 ? b2.data() : nullptr,
                  p3 ? b3.data() : nullptr);
    }

    TempResourceFile fResources;
    RecordingObserver fObserver;
};

TEST_F(DialogsTest, StaticTextsShowEveryPlaceholderFilled) {
    fResources.AddAlert(200, 201, 0);
    fResources.AddItemList(201, {{4, "OK"}, {8, "^0 and ^0, then ^1"}, {8, "code ^3^2"}});
    SetParams("x", "y", "b", "a");
    // After this call the four parameters are "x", "^0", "b" and "a". The second text therefore
    // ends in "ab", as ^3 comes before ^2 in it.
    SetParams(nullptr, "^0", nullptr, nullptr); // a null parameter keeps its text

    EXPECT_EQ(Alert(200, nullptr), 1);

    ASSERT_EQ(fObserver.alerts.size(), 1u);
    const AlertRequest& alert = fObserver.alerts[0];
    EXPECT_EQ(alert.alertID, 200);
    ASSERT_EQ(alert.texts.size(), 2u);
    // Parameters are not searched again for placeholders.
    EXPECT_EQ(alert.texts[0], "x and x, then ^0");
    EXPECT_EQ(alert.texts[1], "code ab");
    ASSERT_EQ(alert.buttons.size(), 1u);
    EXPECT_EQ(alert.buttons[0].title, "OK");
}

TEST_F(DialogsTest, StagesPickDefaultAndCancelAndRefusalTakesCancel) {
    struct Case {
        UInt16 stages;
        SInt16 defaultItem, cancelItem;
    };
    // Stages 0 makes item 1 the default, so the refusal answers 2; with the bit set it answers 1.
    const Case cases[] = {{0, 1, 2}, {kSecondIsDefault, 2, 1}};
    short id = 300;
    for (const Case& c : cases) {
        AddOkCancelAlert(id, c.stages);
        EXPECT_EQ(Alert(id, nullptr), c.cancelItem) << "stages " << c.stages;
        const AlertRequest& alert = fObserver.alerts.back();
        EXPECT_EQ(alert.defaultItem, c.defaultItem);
        EXPECT_EQ(alert.cancelItem, c.cancelItem);
        ++id;
    }
}

TEST_F(DialogsTest, OneButtonAlertRefusesWithItsDefault) {
    fResources.AddAlert(310, 310, kSecondIsDefault);
    // The text takes number 1, so the sole button is item 2. There is no second button to cancel
    // with, which shows as cancelItem 0, and the refusal falls back on the default.
    fResources.AddItemList(310, {{8, "Note"}, {4, "OK"}});
    EXPECT_EQ(NoteAlert(310, nullptr), 2);
    EXPECT_EQ(fObserver.alerts.back().cancelItem, 0);
    EXPECT_EQ(fObserver.alerts.back().type, kAlertNoteAlert);
}

TEST_F(DialogsTest, ScriptedAnswersComeInOrderThenRefusal) {
    AddOkCancelAlert(320, kSecondIsDefault);
    ScriptedPolicy script;
    script.QueueAnswer(2);
    // The 7 is used up all the same, so the second alert answers the cancel item 1. The third
    // finds the queue empty and answers 1 as well.
    script.QueueAnswer(7); // not a button: declined
    SetInteractionPolicy(&script);

    EXPECT_EQ(CautionAlert(320, nullptr), 2);
    EXPECT_EQ(CautionAlert(320, nullptr), 1);
    EXPECT_EQ(CautionAlert(320, nullptr), 1);
    EXPECT_EQ(script.PendingAnswers(), 0u);
    EXPECT_EQ(fObserver.answers, (std::vector<SInt16>{2, 1, 1}));
}

TEST_F(DialogsTest, UnreadableAlertsAnswerMinusOne) {
    fResources.AddAlert(330, 331, 0); // its item list is missing
    fResources.AddAlert(332, 332, 0);
    // The first word of an item list is the number of items less one, so 0 announces one item that
    // the remaining bytes don't hold.
    fResources.AddBytes('DITL', 332, {0x00, 0x00, 0, 0, 0, 0}); // one item, cut short
    fResources.AddBytes('ALRT', 333, {0, 0, 0, 0});             // too short
    fResources.AddAlert(334, 334, 0);
    fResources.AddBytes(
        'DITL', 334,
        {0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 9, 'O', 'K'}); // text runs past the end

    // 329 has no alert resource at all. An unreadable alert answers -1, which is no item number,
    // and the observer hears nothing of it.
    for (short id : {329, 330, 332, 333, 334})
        EXPECT_EQ(StopAlert(id, nullptr), -1) << id;
    EXPECT_TRUE(fObserver.alerts.empty());
}

TEST_F(DialogsTest, EachAlertIsOneSafeLineOnStderr) {
    fResources.AddAlert(340, 340, 0);
    fResources.AddItemList(340, {{4, "OK"}, {8, "Cannot open ^0."}, {8, "Code ^1"}});
    // Carriage return and line feed each become a space and the escape character a question mark,
    // so a parameter can't start a second line or send the terminal a command. The two texts are
    // joined by a bar, and the title of the answered button follows the arrow.
    SetParams("evil\r\n\x1b[2Jname", "-43", nullptr, nullptr);

    testing::internal::CaptureStderr();
    StopAlert(340, nullptr);
    std::string line = testing::internal::GetCapturedStderr();

    EXPECT_EQ(line, "alert 340 (stop): Cannot open evil  ?[2Jname. | Code -43 -> OK\n");
}

TEST_F(DialogsTest, MacRomanTextsReachThePolicyAsUTF8) {
    fResources.AddAlert(350, 350, 0);
    fResources.AddItemList(350, {{4, "OK"}, {8, "Caf\x8E"}}); // 0x8E is e-acute in Mac Roman
    Alert(350, nullptr);
    EXPECT_EQ(fObserver.alerts.back().texts.at(0), "Caf\xC3\xA9");
}

TEST_F(DialogsTest, BeepsAreReportedToTheObserver) {
    SysBeep(1);
    SysBeep(1);
    EXPECT_EQ(fObserver.beeps, 2);
}

} // namespace
