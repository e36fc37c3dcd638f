/*
 * Checks the filters behind in-place name editing at both points where they act: ConvertChar on
 * single characters and Validate on the finished name. Refusals are observed through the beep
 * counter, the recorded alerts and the text left in the caller's string, while a scripted user
 * answers the alerts. A second fixture builds a small disc and checks that
 * SetupInlineEditISOParams picks the filter and the length limit from the builder's naming and the
 * node being edited.
 */
#include "tests/hiview/CharacterClassFixture.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/LException.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/hiview/inline/CISODCharsFilterX.h"
#include "src/hiview/inline/CISOFileNameFilterX.h"
#include "src/hiview/inline/CMacCharsFilterX.h"
#include "src/hiview/inline/SetupInlineEditISOParams.h"

#include <memory>

namespace {

// kFileName and kDOSFileName are the same filter class; only the SetAllowDosNames setting differs.
enum class Kind { kMac, kDChars, kFileName, kDOSFileName };

// Builds a fresh filter on each call, so no setting carries over from one case to the next.
std::unique_ptr<CInlineTextFilter> Make(Kind kind) {
    switch (kind) {
    case Kind::kMac:
        return std::make_unique<CMacCharsFilterX>();
    case Kind::kDChars:
        return std::make_unique<CISODCharsFilterX>();
    case Kind::kFileName:
        return std::make_unique<CISOFileNameFilterX>();
    case Kind::kDOSFileName: {
        auto filter = std::make_unique<CISOFileNameFilterX>();
        filter->SetAllowDosNames(true);
        return filter;
    }
    }
    return nullptr;
}

using NameFilters = NameFieldTest;

// The result is the character to insert, with 0 meaning refused. The same key can differ by
// filter: '$' is refused by kFileName and kept by kDOSFileName, while ':' becomes '-' under kMac.
TEST_F(NameFilters, TypedCharactersAreConvertedOrRefusedWithABeep) {
    struct Case {
        Kind kind;
        unsigned long typed;
        unsigned long inserted; // 0: refused with a beep
    } cases[] = {
        {Kind::kFileName, 'a', 'A'},     {Kind::kFileName, '_', '_'},    {Kind::kFileName, ';', ';'},
        {Kind::kFileName, '.', '.'},     {Kind::kFileName, '7', '7'},    {Kind::kFileName, ' ', 0},
        {Kind::kFileName, 0xE9, 0},      {Kind::kFileName, '$', 0},      {Kind::kFileName, '~', 0},
        {Kind::kDOSFileName, '$', '$'},  {Kind::kDOSFileName, '~', '~'}, {Kind::kDOSFileName, 'a', 'A'},
        {Kind::kDOSFileName, ' ', 0},    {Kind::kDOSFileName, '.', '.'}, {Kind::kDChars, '.', 0},
        {Kind::kDChars, ';', 0},         {Kind::kDChars, 'z', 'Z'},      {Kind::kDChars, '_', '_'},
        {Kind::kDChars, '$', 0},         {Kind::kMac, ':', '-'},         {Kind::kMac, 'a', 'a'},
        {Kind::kMac, '/', '/'},          {Kind::kMac, 0xE9, 0xE9},
    };
    for (const Case& c : cases) {
        auto filter = Make(c.kind);
        // Restarts the count, so each case sees either no beep or exactly its own.
        ClearBeeps();
        EXPECT_EQ(filter->ConvertChar(c.typed, TCFString("AB"), nullptr, true), c.inserted)
            << int(c.kind) << " " << c.typed;
        EXPECT_EQ(Beeps(), c.inserted ? 0u : 1u) << int(c.kind) << " " << c.typed;
    }
}

// A paste is tested character by character before it is offered: a refusal
// then is silent.
TEST_F(NameFilters, ACharacterTestedForAPasteIsRefusedSilently) {
    // The last argument of ConvertChar is false here, which silences the refusal but not the
    // conversion: 'a' still comes back as 'A'.
    for (Kind kind : {Kind::kDChars, Kind::kFileName, Kind::kDOSFileName}) {
        EXPECT_EQ(Make(kind)->ConvertChar(' ', TCFString(), nullptr, false), 0u) << int(kind);
        EXPECT_EQ(Make(kind)->ConvertChar('a', TCFString(), nullptr, false), 'A') << int(kind);
    }
    // Covers all six calls above, as the count has run since SetUp.
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(NameFilters, ADCharacterNameWithAnyOtherCharacterIsExplainedAndRefused) {
    CISODCharsFilterX filter;
    TCFString good("DISC_1");
    EXPECT_EQ(filter.Validate(good, nullptr, true), 0);
    TCFString empty;
    // An empty name contains no wrong character and passes.
    EXPECT_EQ(filter.Validate(empty, nullptr, true), 0);
    EXPECT_TRUE(fAlerts.shown.empty());

    TCFString dotted("DISC.1");
    // With false as the last argument the name is still refused, but no alert appears.
    EXPECT_EQ(filter.Validate(dotted, nullptr, false), paramErr);
    EXPECT_TRUE(fAlerts.shown.empty());
    TCFString lower("DISCa");
    EXPECT_EQ(filter.Validate(dotted, nullptr, true), paramErr);
    EXPECT_EQ(filter.Validate(lower, nullptr, true), paramErr);
    // Only the two calls that passed true are recorded, in call order: the dot first, then the
    // lowercase letter.
    ASSERT_EQ(fAlerts.shown.size(), 2u);
    EXPECT_EQ(fAlerts.shown[0].alertID, 129);
    EXPECT_EQ(fAlerts.shown[0].cancelItem, 0);
    // The alert must quote the character that caused the refusal.
    EXPECT_NE(AlertText(fAlerts.shown[0]).find("“.”"), std::string::npos) << AlertText(fAlerts.shown[0]);
    EXPECT_NE(AlertText(fAlerts.shown[1]).find("“a”"), std::string::npos) << AlertText(fAlerts.shown[1]);
    EXPECT_TRUE(dotted == TCFString("DISC.1"));
}

// Validate can rewrite the string it is given. Answer 1 accepts the correction and returns 0;
// answer 2 cancels, returns paramErr and leaves the name as typed. "LONGERNAME" keeps eight
// characters before the dot and moves the other two behind it, giving "LONGERNA.ME".
TEST_F(NameFilters, AFileNameThatIsNoISONameIsOfferedItsCorrection) {
    struct Case {
        const char* typed;
        bool allowDosNames;
        SInt16 answer; // 0: no alert expected
        long result;
        const char* committed;
    } cases[] = {
        {"README.TXT", false, 0, 0, "README.TXT"},
        {"README.TXT;1", false, 0, 0, "README.TXT;1"},
        {"README.TEXT", false, 1, 0, "README.TEX"},
        {"README.TEXT", false, 2, paramErr, "README.TEXT"},
        {"LONGERNAME", false, 1, 0, "LONGERNA.ME"},
        {"A$B.TXT", true, 0, 0, "A$B.TXT"},
        {"A$B.TXT", false, 1, 0, "A_B.TXT"},
    };
    for (const Case& c : cases) {
        CISOFileNameFilterX filter;
        filter.SetAllowDosNames(c.allowDosNames);
        fAlerts.shown.clear();
        // Answers are queued only where an alert is due; the check after the loop shows that each
        // was used.
        if (c.answer) fUser.QueueAnswer(c.answer);
        TCFString text(c.typed);
        EXPECT_EQ(filter.Validate(text, nullptr, true), c.result) << c.typed;
        EXPECT_TRUE(text == TCFString(c.committed)) << c.typed;
        // Has to stop the test on a mismatch, because the lines below read the first recorded
        // alert.
        ASSERT_EQ(fAlerts.shown.size(), c.answer ? 1u : 0u) << c.typed;
        if (!c.answer) continue;
        EXPECT_EQ(fAlerts.shown[0].alertID, 7014);
        EXPECT_EQ(fAlerts.shown[0].cancelItem, 2);
        // The name as typed is the alert's first message parameter, even when the correction has
        // since replaced the text.
        EXPECT_EQ(UMessenger::Param(1), TCFString(c.typed));
    }
    EXPECT_EQ(fUser.PendingAnswers(), 0u);
}

// The same name is offered a correction when asking is allowed. Here nobody can be asked, so it is
// refused and the text stays untouched.
TEST_F(NameFilters, ANameRefusedWhileTheEditIsKilledAsksNothing) {
    CISOFileNameFilterX filter;
    TCFString text("README.TEXT");
    EXPECT_EQ(filter.Validate(text, nullptr, false), paramErr);
    EXPECT_TRUE(fAlerts.shown.empty());
    EXPECT_TRUE(text == TCFString("README.TEXT"));
}

// A disc whose volume holds one folder and one file.
class InlineISOParams : public NameFieldTest {
protected:
    void SetUp() override {
        NameFieldTest::SetUp();
        long index = 0;
        // Comes first because the folder and the file are added under the ID it stores in fRoot.
        ASSERT_EQ(fBuilder.ResolvePathWithCreate(0, TCFString("VOL"), &fRoot, &index), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(fRoot, TCFString("FOLDER"), nullptr, &fFolder), noErr);
        ASSERT_EQ(fBuilder.AddMemoryFile(fRoot, TCFString("FILE.TXT"), NewHandle(3), 1, nullptr), noErr);
    }

    CISOBuilder fBuilder;
    UInt32 fRoot = 0;
    UInt32 fFolder = 0;
};

// Folders under naming 0 get the plain character filter and only 8 characters, while files get the
// file name filter and 31. Naming 1 allows DOS characters in both, and naming 2 uses the Mac
// filter with 255 throughout.
TEST_F(InlineISOParams, TheNamingPicksTheFilterAndTheLongestName) {
    enum Node { kVolume, kFolder, kFile };
    struct Case {
        unsigned char naming;
        Node node;
        Kind kind;
        SInt32 maxLength;
    } cases[] = {
        {0, kVolume, Kind::kDChars, 31}, {0, kFolder, Kind::kDChars, 8},         {0, kFile, Kind::kFileName, 31},
        {1, kVolume, Kind::kDChars, 31}, {1, kFolder, Kind::kDOSFileName, 31},   {1, kFile, Kind::kDOSFileName, 31},
        {2, kVolume, Kind::kMac, 255},   {2, kFolder, Kind::kMac, 255},          {2, kFile, Kind::kMac, 255},
        {3, kVolume, Kind::kMac, 255},   {3, kFile, Kind::kMac, 255},
    };
    for (const Case& c : cases) {
        SInlineParams params;
        fBuilder.SetNaming(c.naming);
        if (c.node == kVolume) {
            // The volume is addressed by directory ID and index 0; the other nodes are looked up
            // by name and passed as a record.
            SetupInlineEditISOParams(&fBuilder, fRoot, 0, params);
        } else {
            tISO9660Node node{};
            ASSERT_EQ(fBuilder.GetNodeInfo(fRoot, TCFString(c.node == kFolder ? "FOLDER" : "FILE.TXT"), node), noErr);
            SetupInlineEditISOParams(&fBuilder, node, params);
        }
        // The setup hands over a raw pointer that the caller must delete, so it is owned from here
        // to the end of the pass.
        std::unique_ptr<CInlineTextFilter> filter(params.filter);
        std::string what = std::to_string(c.naming) + " " + std::to_string(c.node);
        EXPECT_EQ(params.maxLength, c.maxLength) << what;
        switch (c.kind) {
        case Kind::kMac:
            EXPECT_NE(dynamic_cast<CMacCharsFilterX*>(filter.get()), nullptr) << what;
            break;
        case Kind::kDChars:
            EXPECT_NE(dynamic_cast<CISODCharsFilterX*>(filter.get()), nullptr) << what;
            break;
        case Kind::kFileName:
        case Kind::kDOSFileName:
            // Stops on a null or wrong filter before the next line calls through the pointer.
            ASSERT_NE(dynamic_cast<CISOFileNameFilterX*>(filter.get()), nullptr) << what;
            // The class cannot tell these two kinds apart, so '$' is tried: it comes back
            // unchanged if DOS names are allowed and as 0 if not.
            EXPECT_EQ(filter->ConvertChar('$', TCFString(), nullptr, false), c.kind == Kind::kDOSFileName ? '$' : 0u)
                << what;
            break;
        }
    }
}

TEST_F(InlineISOParams, ANodeThatCannotBeReadIsThrown) {
    SInlineParams params;
    // The root has no entry 99. The filter must still be null after the throw, so the caller has
    // nothing to delete.
    EXPECT_THROW(SetupInlineEditISOParams(&fBuilder, fRoot, 99, params), LException);
    EXPECT_EQ(params.filter, nullptr);
}

} // namespace
