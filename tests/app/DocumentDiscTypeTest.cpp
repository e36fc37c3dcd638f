/*
 * Checks how a document switches between disc types. SetDiscType swaps the current disc, its
 * controller and its panes, while discs already made stay with the document, so that coming back
 * to a type finds the same object. The tests reach a switch by direct call, by preference at
 * start, by tab and by menu command, and then read the state back through the document's getters.
 * Refused or failing switches are run through CodeOf, which turns the exception into a code, and
 * must leave the earlier disc current.
 */
#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/controllers/CZ5UIControllerOther.h"
#include "src/app/discpanes/CDiscPane.h"
#include "src/disc/CDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "tests/support/DocumentFixture.h"

namespace {

// Controls that must all be hidden while a type 2 disc is current, since that type has no content
// pane for them to act on.
constexpr OSType kBottomBar[] = {'6NuD', '6NuF', '6Add', '6Rmv', '6Imp', '6Exp', '6FRw',
                                 '6Ply', '6Pau', '6FFw', '6Stp', '6AuW', '6Tim'};

// Runs the action and gives the code of the LException it threw, or noErr if it returned normally.
// Any other exception passes through and fails the test.
OSStatus CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return noErr;
}

// A document whose disc pane of one type cannot be made.
class PaneFailingDocument : public CRiduDORURDoc {
public:
    CDiscPane* CreateDiscPane(short discType) override {
        // Throws before the base class makes a pane, so the switch breaks off with no new disc
        // pane to dispose of.
        if (discType == fFailingType) Fail(memFullErr);
        return CRiduDORURDoc::CreateDiscPane(discType);
    }
    // The tests ask for no type 0, so nothing fails until a test sets another value here, and
    // setting 0 again lifts the failure.
    short fFailingType = 0;
};

TEST_F(DocumentTest, LeavingTheDataDiscAndComingBackFindsTheSameDisc) {
    CRiduDORURDoc& document = StartWithDocument();
    CDisc* data = document.GetDisc();
    // The name marks this disc, so the return to type 13 can show that the contents survived as
    // well as the pointer.
    data->SetDiscName(TCFString("Holiday"));
    document.SetDiscType(2);
    EXPECT_EQ(document.GetDiscType(), 2);
    EXPECT_NE(document.GetDisc(), data);
    EXPECT_NE(dynamic_cast<CZ5UIControllerOther*>(document.GetCurrentController()), nullptr);
    EXPECT_EQ(document.GetCurrentContentPane(), nullptr);
    ASSERT_NE(document.GetDiscPane(), nullptr);
    EXPECT_EQ(document.GetDiscPane()->GetMessageIndex(), 16);
    for (OSType id : kBottomBar) EXPECT_FALSE(document.GetKavor6Control(id).IsVisible()) << id;
    // The switch also records the type in the preferences, which a new document reads to choose
    // its first type.
    EXPECT_EQ(static_cast<CKavorPrefs*>(gPrefs)->GetDiscType(), 2);

    document.SetDiscType(13);
    EXPECT_EQ(document.GetDisc(), data);
    EXPECT_EQ(document.GetDisc()->GetDiscName(), TCFString("Holiday"));
    EXPECT_NE(dynamic_cast<CZ5DataPane*>(document.GetCurrentContentPane()), nullptr);
}

TEST_F(DocumentTest, TheCurrentTypeAgainChangesNothing) {
    CRiduDORURDoc& document = StartWithDocument();
    CZ5ContentPane* pane = document.GetCurrentContentPane();
    CDiscPane* discPane = document.GetDiscPane();
    document.SetDiscType(13);
    EXPECT_EQ(document.GetCurrentContentPane(), pane);
    EXPECT_EQ(document.GetDiscPane(), discPane);
}

// Types above 19 are refused with the data disc staying current.
TEST_F(DocumentTest, RefusedTypesLeaveTheCurrentDisc) {
    CRiduDORURDoc& document = StartWithDocument();
    CDisc* data = document.GetDisc();
    for (short discType : {20}) {
        EXPECT_EQ(CodeOf([&] { document.SetDiscType(discType); }), paramErr) << discType;
        EXPECT_EQ(document.GetDisc(), data) << discType;
        EXPECT_EQ(document.GetDiscType(), 13) << discType;
        EXPECT_EQ(document.GetKeptDisc(discType), nullptr) << discType;
    }
}

// The video disc, of every video format, becomes current with its asset
// track; its name follows the format.
TEST_F(DocumentTest, TheVideoTypeShowsAVideoDisc) {
    CRiduDORURDoc& document = StartWithDocument();
    document.SetDiscSubtype(12);
    EXPECT_EQ(document.GetDiscType(), 18);
    ASSERT_NE(document.GetDisc(), nullptr);
    // The asset track is there from the start, so one track does not mean content: the disc still
    // counts as empty.
    EXPECT_EQ(document.GetDisc()->GetNumTracks(), 1);
    EXPECT_TRUE(document.GetDisc()->IsEmpty());
    document.GetDisc()->SetDiscName(TCFString("Trip DVD"));
    document.SetDiscSubtype(10);
    EXPECT_EQ(document.GetDisc()->GetDiscSubtype(), 10);
    EXPECT_EQ(document.GetDisc()->GetDiscName(), TCFString("Trip CD"));
}

// A DVD holds its files on the same data pane as a files-and-folders disc.
TEST_F(DocumentTest, TheDVDTypeShowsADVDDisc) {
    CRiduDORURDoc& document = StartWithDocument();
    document.SetDiscType(14);
    EXPECT_EQ(document.GetDiscType(), 14);
    ASSERT_NE(document.GetDisc(), nullptr);
    EXPECT_EQ(document.GetDisc()->GetDiscType(), 14);
}

// A type that NewDisc does not know shows the data disc.
TEST_F(DocumentTest, ATypeWithoutADiscShowsTheDataDisc) {
    CRiduDORURDoc& document = StartWithDocument();
    document.SetDiscType(2);
    // Type 2 is current first, so ending on 13 proves a real switch to data and not merely that
    // nothing happened.
    document.SetDiscType(8);
    EXPECT_EQ(document.GetDiscType(), 13);
}

// A type stored in the preferences and the type a new document then shows; they differ where the
// stored type has no disc, as with 8 and 13.
struct PreferredCase {
    short preferred;
    short shown;
};

class DocumentPreferredType : public DocumentTest, public ::testing::WithParamInterface<PreferredCase> {};

TEST_P(DocumentPreferredType, StartsOnThePreferredTypeOrOnData) {
    // Starting and making the document are separate steps here, because the preference has to be
    // set before CreateDocument reads it.
    Start();
    static_cast<CKavorPrefs*>(gPrefs)->SetDiscType(GetParam().preferred);
    fApplication->CreateDocument();
    ASSERT_NE(gDoc, nullptr);
    EXPECT_EQ(gDoc->GetDiscType(), GetParam().shown);
    EXPECT_EQ(gDoc->GetKavor6Control('Z6Tb').GetValue(), gDoc->DiscTypeToTab(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Types, DocumentPreferredType,
                         ::testing::Values(PreferredCase{13, 13}, PreferredCase{2, 2}, PreferredCase{19, 19},
                                           PreferredCase{6, 6}, PreferredCase{1, 1}, PreferredCase{8, 13},
                                           // An unknown type stands for the first.
                                           PreferredCase{20, 1}));

TEST_F(DocumentTest, ATabBringsBackTheTypeLastShownOnIt) {
    CRiduDORURDoc& document = StartWithDocument();
    // Type 2 is shown on tab 1 and type 19 on tab 4, so each tab has a type to bring back later.
    document.SetDiscType(2);
    document.SetDiscType(19);
    EXPECT_EQ(document.GetKavor6Control('Z6Tb').GetValue(), 4);
    // Setting the value only moves the tab; the type changes when the command below is processed,
    // which takes the tab from the control.
    document.GetKavor6Control('Z6Tb').SetValue(1);
    HICommand command{};
    command.commandID = 'Z6Tb';
    // The tabs are no menu command: the event goes on to other handlers.
    EXPECT_EQ(document.ProcessHICommand(command, nullptr, nullptr), eventNotHandledErr);
    EXPECT_EQ(document.GetDiscType(), 2);
    document.DoSetFormatTab(4);
    EXPECT_EQ(document.GetDiscType(), 19);
    // Tab 5 brings up no type, so 19 from tab 4 stays current.
    document.DoSetFormatTab(5);
    EXPECT_EQ(document.GetDiscType(), 19);
}

TEST_F(DocumentTest, FormatMenuCommandsChooseTheirTypes) {
    CRiduDORURDoc& document = StartWithDocument();
    // The pairs are spelled out because no single offset links them: 25101 and 25104 lie 25099
    // above their types, 25117 and 25111 only 25098.
    struct {
        long command;
        short discType;
    } const kCases[] = {{25101, 2}, {25104, 5}, {25117, 19}, {25111, 13}};
    for (const auto& entry : kCases) {
        document.DoCommand(entry.command);
        EXPECT_EQ(document.GetDiscType(), entry.discType) << entry.command;
    }
}

// A failed switch takes back only the disc it made itself.
TEST_F(DocumentTest, AFailedSwitchDeletesOnlyADiscItMade) {
    auto& document = StartWithDocumentOf<PaneFailingDocument>();
    CDisc* data = document.GetDisc();
    // No type 2 disc exists yet, so this switch makes one, and the failure must take it away
    // again.
    document.fFailingType = 2;
    EXPECT_EQ(CodeOf([&] { document.SetDiscType(2); }), memFullErr);
    EXPECT_EQ(document.GetKeptDisc(2), nullptr);
    EXPECT_EQ(document.GetDisc(), data);

    document.fFailingType = 0;
    // This switch succeeds, so the document now keeps a type 2 disc that the next failing switch
    // finds and did not make.
    document.SetDiscType(2);
    CDisc* iso = document.GetDisc();
    iso->SetDiscName(TCFString("Kept"));
    document.SetDiscType(13);
    document.fFailingType = 2;
    EXPECT_EQ(CodeOf([&] { document.SetDiscType(2); }), memFullErr);
    // An assertion that stops the test, because iso would dangle on the next line if the failed
    // switch had deleted it.
    ASSERT_EQ(document.GetKeptDisc(2), iso);
    EXPECT_EQ(iso->GetDiscName(), TCFString("Kept"));
    EXPECT_EQ(document.GetDisc(), data);
}

} // namespace
