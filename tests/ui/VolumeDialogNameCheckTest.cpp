// A name the user types for an item of a data disc is checked against the
// disc's naming before the item takes it: colons are refused, Joliet asks
// about characters it cannot hold, ISO naming gives files their ISO form,
// and a name already taken is refused with a reason.
#include "tests/ui/VolumeDialogFixture.h"

#include "base/MacMemory.h"
#include "carbon/HeadlessPresenter.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/core/LException.h"

#include <memory>
#include <string>

namespace {

using volumedialogs::VolumeDialogTest;

// The alert that asks about characters Joliet cannot hold. In the cases below answer 1 refuses the
// typed name and answer 2 takes it as it stands.
constexpr short kNotJolietAlert = 530;

// The limit passed is 511, which keeps one byte of the buffer free for a terminating zero.
std::string Plain(const TCFString& text) {
    char buffer[512];
    return text.UTF8(sizeof buffer - 1, buffer);
}

class NameCheckTest : public VolumeDialogTest {
protected:
    // Gives each test a Mac-named tree to start with; a test that needs another naming calls
    // MakeTree again, which replaces it.
    void SetUp() override {
        VolumeDialogTest::SetUp();
        MakeTree(CISOBuilder::kNamingMac);
    }
    // A volume with a folder and two files.
    void MakeTree(unsigned char naming) {
        // The old builder is destroyed here, so root IDs and indices taken from an earlier tree
        // must not be used after this call.
        fBuilder = std::make_unique<CISOBuilder>();
        fBuilder->SetNaming(naming);
        // Parent 0 makes the volume itself, whose ID then serves as the parent of the folder and
        // the files.
        ASSERT_EQ(fBuilder->AddDirectory(0, TCFString("VOL"), nullptr, nullptr), noErr);
        fRoot = fBuilder->GetRoot()->GetID();
        ASSERT_EQ(fBuilder->AddDirectory(fRoot, TCFString("Folder"), nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder->AddMemoryFile(fRoot, TCFString("file.txt"), NewHandle(10), 1, nullptr), noErr);
        ASSERT_EQ(fBuilder->AddMemoryFile(fRoot, TCFString("taken.txt"), NewHandle(10), 1, nullptr), noErr);
    }
    // The tests take a result above 0 as found.
    long IndexOf(const TCFString& name) { return fBuilder->GetRoot()->FindMacName(name); }

    std::unique_ptr<CISOBuilder> fBuilder;
    UInt32 fRoot = 0;
};

} // namespace

TEST_F(NameCheckTest, EachNamingTakesRefusesOrAsksAboutATypedName) {
    // Two of the expected names show the ISO form at work: "read me.txt" becomes READ_ME.TXT, and
    // "archive.tar.gz" loses its inner dot, has ARCHIVETAR cut to eight characters and ends as
    // ARCHIVET.GZ. A folder under ISO naming keeps "my folder" as typed.
    struct Case {
        unsigned char naming;
        const char* entry;
        const char* typed;
        SInt16 answer;        // to alert 530; 0 when it must not show
        bool taken;
        const char* nameAfter; // the entry's name afterwards
        const char* told;      // part of the message shown; "" for none
    } cases[] = {
        {CISOBuilder::kNamingMac, "file.txt", "new name", 0, true, "new name", ""},
        {CISOBuilder::kNamingMac, "file.txt", "a:b", 0, false, "file.txt", "colon"},
        {CISOBuilder::kNamingJoliet, "file.txt", "star*.txt", 1, false, "file.txt", ""},
        {CISOBuilder::kNamingJoliet, "file.txt", "star*.txt", 2, true, "star*.txt", ""},
        {CISOBuilder::kNamingJoliet, "file.txt", "plain name.txt", 0, true, "plain name.txt", ""},
        {CISOBuilder::kNamingISO, "file.txt", "read me.txt", 0, true, "READ_ME.TXT", ""},
        {CISOBuilder::kNamingRelaxed, "file.txt", "archive.tar.gz", 0, true, "ARCHIVET.GZ", ""},
        {CISOBuilder::kNamingISO, "Folder", "my folder", 0, true, "my folder", ""},
        {CISOBuilder::kNamingISO, "Folder", "a:b", 0, false, "Folder", "colon"},
        {CISOBuilder::kNamingMac, "file.txt", "taken.txt", 0, false, "file.txt", "could not be set"},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, so that a name taken in one case cannot collide with the
        // next.
        MakeTree(c.naming);
        long index = IndexOf(TCFString(c.entry));
        ASSERT_GT(index, 0) << c.typed;
        if (c.answer) fUser.QueueAnswer(c.answer);
        // The counter runs on across cases, so only the difference from this value tells whether
        // CheckName beeped.
        UInt32 beeps = HeadlessPresenter::BeepCount();
        fAlerts.shown.clear();
        TCFString typed(c.typed);
        EXPECT_EQ(fBuilder->CheckName(fRoot, index, typed), c.taken) << c.typed;
        TCFString name;
        // A name that was taken is looked up anew instead of trusting the old index. After a
        // refusal the old index is needed: looking up "taken.txt" would find the other file.
        fBuilder->GetName(fRoot, c.taken ? IndexOf(typed) : index, name);
        EXPECT_EQ(Plain(name), c.nameAfter) << c.typed;
        bool asked = !fAlerts.shown.empty() && fAlerts.shown.front().alertID == kNotJolietAlert;
        EXPECT_EQ(asked, c.answer != 0) << c.typed;
        bool told = *c.told != 0;
        // A beep goes with a refusal that gives a reason. Answering 1 to the Joliet question also
        // refuses the name, but must stay silent.
        EXPECT_EQ(HeadlessPresenter::BeepCount() != beeps, told) << c.typed;
        if (told) {
            ASSERT_EQ(fAlerts.shown.size(), 1u) << c.typed;
            EXPECT_NE(fAlerts.shown[0].texts.at(0).find(c.told), std::string::npos) << c.typed;
        }
    }
}

TEST_F(NameCheckTest, AJolietNameIsCutTo64CharactersAndTheAlertNamesTheCharacter) {
    MakeTree(CISOBuilder::kNamingJoliet);
    TCFString typed(std::string(70, 'n').c_str());
    ASSERT_TRUE(fBuilder->CheckName(fRoot, IndexOf(TCFString("file.txt")), typed));
    // CheckName writes the cut name back into its argument: 70 characters go in and 64 come out,
    // and the entry is then found under those 64.
    EXPECT_EQ(typed.Length(), 64);
    EXPECT_GT(IndexOf(TCFString(std::string(64, 'n').c_str())), 0);

    fUser.QueueAnswer(1);
    TCFString bad("what?");
    EXPECT_FALSE(fBuilder->CheckName(fRoot, IndexOf(TCFString("taken.txt")), bad));
    // The list was not cleared since the long name, so a count of one also proves that cutting it
    // raised no alert.
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    // The character must stand in quotes by itself; a message quoting the whole of "what?" would
    // not match.
    EXPECT_NE(fAlerts.shown[0].texts.at(0).find("\"?\""), std::string::npos) << fAlerts.shown[0].texts.at(0);
}

TEST_F(NameCheckTest, AnEntryThatIsNotThereIsRaised) {
    TCFString typed("x");
    // The root holds three entries, so 99 matches none of them, and that has to raise an exception
    // instead of returning false like a refused name.
    EXPECT_THROW(fBuilder->CheckName(fRoot, 99, typed), LException);
}
