#include "carbon/HeadlessPresenter.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/support/DocumentFixture.h"

namespace {

class WritingDocument : public CRiduDORURDoc {
public:
    void SetWriting(bool writing) { fWriting = writing; }
};

TEST_F(DocumentTest, ClosingDuringAWriteBeepsAndKeepsTheDocument) {
    auto& document = StartWithDocumentOf<WritingDocument>();
    document.SetWriting(true);
    UInt32 beeps = HeadlessPresenter::BeepCount();
    EXPECT_FALSE(document.Close(false));
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    EXPECT_EQ(gDoc, &document);
    EXPECT_TRUE(fApplication->IsRunning());
    document.SetWriting(false);
}

TEST_F(DocumentTest, ClosingTheDocumentQuits) {
    CRiduDORURDoc& document = StartWithDocument();
    UInt32 beeps = HeadlessPresenter::BeepCount();
    EXPECT_TRUE(document.Close(false));
    EXPECT_EQ(gDoc, nullptr);
    EXPECT_FALSE(fApplication->IsRunning());
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps);
}

// A document that keeps test discs as the discs of their types.
class KeptDiscsDocument : public CRiduDORURDoc {
public:
    TestDisc* Keep(short discType) {
        auto* disc = new TestDisc(discType);
        delete fDiscs[size_t(discType)];
        fDiscs[size_t(discType)] = disc;
        return disc;
    }
};

// Never-saved changed discs with tracks: the kinds the user fills by hand
// ask, the others may go; unchanged, empty or missing discs always may.
TEST_F(DocumentTest, WhichUnsavedDiscsMayGoWithoutAsking) {
    auto& document = StartWithDocumentOf<KeptDiscsDocument>();
    struct {
        short discType;
        bool mayGo;
    } const kCases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {10, true}, {14, false}, {19, true}};
    for (const auto& c : kCases) {
        TestDisc* disc = document.Keep(c.discType);
        EXPECT_TRUE(document.CanCloseDisc(c.discType)) << "empty " << c.discType;
        disc->AddData(300);
        disc->SetChanged(false);
        EXPECT_TRUE(document.CanCloseDisc(c.discType)) << "unchanged " << c.discType;
        disc->SetChanged(true);
        EXPECT_EQ(document.CanCloseDisc(c.discType), c.mayGo) << c.discType;
    }
    EXPECT_TRUE(document.CanCloseDisc(5)) << "no disc";
    EXPECT_TRUE(document.CanCloseDisc(0));
    EXPECT_TRUE(document.CanCloseDisc(20));
}

} // namespace
