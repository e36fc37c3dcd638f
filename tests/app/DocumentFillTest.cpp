/*
 * Checks that the document's fill gauge takes the CD or DVD scale its disc calls for, and that a
 * click on the gauge's caption swaps the two. The parameterized test slips its own disc into the
 * document through an overridden lookup, puts a starting gauge kind in the shared preferences, and
 * after one update compares the preference, caption, maximum and value. The second test drives the
 * same preference by commands alone.
 */
#include "src/app/CKavorPrefs.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/support/DocumentFixture.h"

namespace {

// A document that shows a test's disc as its ISO 9660 disc.
class TestDiscDocument : public CRiduDORURDoc {
public:
    // Type 2 falls back to the base class while fShown is null, so the document can start and
    // close without the test's disc.
    CDisc* GetDiscForType(short discType) override {
        if (discType == 2 && fShown) return fShown;
        return CRiduDORURDoc::GetDiscForType(discType);
    }
    // Not owned: it points at a local of the test and must be null again before that disc goes
    // away.
    CDisc* fShown = nullptr;
};

enum Tracks { kNoTracks, kOneMode1Track, kTwoTracks, kOneAudioTrack };

struct FillCase {
    short discType; // picks the subtype and with it the medium it needs
    Tracks tracks;
    // Kind 1 measures against a CD and kind 2 against a DVD.
    short gaugeBefore;
    short gaugeAfter;
    const char* caption;
};

class DocumentFill : public DocumentTest, public ::testing::WithParamInterface<FillCase> {};

// Subtypes: type 14 needs a DVD, 5 a CD, 4 a CD unless it is one Mode 1
// track, 13 any medium.
TEST_P(DocumentFill, TheGaugeMeasuresTheDiscAgainstItsMedium) {
    const FillCase& c = GetParam();
    auto& document = StartWithDocumentOf<TestDiscDocument>();
    TestDisc disc(c.discType);
    if (c.tracks == kOneMode1Track || c.tracks == kTwoTracks) disc.AddData(5000);
    if (c.tracks == kTwoTracks) disc.AddData(700);
    if (c.tracks == kOneAudioTrack) disc.AddAudio(9000);
    auto* prefs = static_cast<CKavorPrefs*>(gPrefs);
    prefs->SetFillIndicatorType(c.gaugeBefore);
    // The disc goes in before type 2 is chosen, since until then the lookup would answer with the
    // base class's disc.
    document.fShown = &disc;
    document.SetDiscType(2);
    document.UpdateFillIndicator();

    EXPECT_EQ(prefs->GetFillIndicatorType(), c.gaugeAfter);
    EXPECT_EQ(document.GetKavor6Control('6FiC').GetTitle(), TCFString(c.caption));
    long maximum = c.gaugeAfter == 2 ? prefs->GetFillIndicatorDVDSectors() : prefs->GetFillIndicatorCDSectors();
    CHIView gauge = document.GetKavor6Control('6Fil');
    EXPECT_EQ(gauge.GetMaximum(), maximum);
    EXPECT_EQ(gauge.GetValue(), disc.CalcDiscSize(true, true));
    EXPECT_FALSE(document.FillIndicatorDirty());
    // The document turns to another disc type before the pointer is cleared, because it outlives
    // the local disc.
    document.SetDiscType(13);
    document.fShown = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Media, DocumentFill,
                         ::testing::Values(FillCase{14, kNoTracks, 1, 2, "Z6FillDVD"},
                                           FillCase{14, kTwoTracks, 1, 2, "Z6FillDVD"},
                                           FillCase{5, kOneMode1Track, 2, 1, "Z6FillCD"},
                                           FillCase{4, kTwoTracks, 2, 1, "Z6FillCD"},
                                           FillCase{4, kOneAudioTrack, 2, 1, "Z6FillCD"},
                                           FillCase{4, kOneMode1Track, 2, 2, "Z6FillDVD"},
                                           FillCase{4, kNoTracks, 2, 2, "Z6FillDVD"},
                                           FillCase{13, kTwoTracks, 2, 2, "Z6FillDVD"},
                                           FillCase{13, kTwoTracks, 1, 1, "Z6FillCD"}));

// A click on the gauge's caption measures against the other medium.
TEST_F(DocumentTest, TheGaugeCaptionSwitchesBetweenCDAndDVD) {
    CRiduDORURDoc& document = StartWithDocument();
    auto* prefs = static_cast<CKavorPrefs*>(gPrefs);
    struct {
        short before;
        short after;
        const char* caption;
    } const kClicks[] = {{1, 2, "Z6FillDVD"}, {2, 1, "Z6FillCD"}, {0, 1, "Z6FillCD"}};
    for (const auto& click : kClicks) {
        prefs->SetFillIndicatorType(click.before);
        HICommand command{};
        command.commandID = '6FiC';
        // The command reports itself as not handled although the gauge has switched, so the result
        // says nothing about success.
        EXPECT_EQ(document.ProcessHICommand(command, nullptr, nullptr), eventNotHandledErr);
        EXPECT_EQ(prefs->GetFillIndicatorType(), click.after) << click.before;
        EXPECT_EQ(document.GetKavor6Control('6FiC').GetTitle(), TCFString(click.caption)) << click.before;
    }
}

} // namespace
