// The text drawing environment: its four values set before drawing, and the
// port's own given back after only when it saves and restores them.
#include "src/framework/text/CTextEnvirons.h"

#include "tests/platform/carbon/ModelFixture.h"

namespace {

class TextEnvironsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fWindow = NewWindow(kDocumentWindowClass, 0, Rect{50, 50, 150, 250});
        SetPortWindowPort(fWindow);
        TextFont(3);
        TextSize(10);
        TextFace(underline);
        TextMode(srcOr);
        PenSize(3, 3);
    }
    static TextInfoRec PortText() {
        CGrafPtr port = nullptr;
        GetPort(&port);
        return TextInfoRec{GetPortTextFont(port), GetPortTextSize(port), GetPortTextFace(port),
                           GetPortTextMode(port)};
    }
    WindowRef fWindow = nullptr;
};

bool operator==(const TextInfoRec& a, const TextInfoRec& b) {
    return a.fontNumber == b.fontNumber && a.theSize == b.theSize && a.theStyle == b.theStyle &&
           a.theMode == b.theMode;
}

TEST_F(TextEnvironsTest, SetsItsTextAndGivesThePortsBackOnlyWhenItSaves) {
    const TextInfoRec own{22, 18, bold | italic, srcCopy};
    const TextInfoRec port = PortText();
    for (bool saves : {true, false}) {
        SCOPED_TRACE(saves);
        TextFont(port.fontNumber);
        TextSize(port.theSize);
        TextFace(Style(port.theStyle));
        TextMode(port.theMode);
        CTextEnvirons environs(saves);
        environs.SetTextInfo(&own);
        TextInfoRec read{};
        environs.GetTextInfo(&read);
        EXPECT_TRUE(read == own);
        environs.Setup();
        EXPECT_TRUE(PortText() == own);
        PenState pen;
        GetPenState(&pen);
        EXPECT_EQ(pen.pnSize.h, 1) << "the pen starts normal";
        environs.Teardown();
        EXPECT_TRUE(PortText() == (saves ? port : own));
    }
}

} // namespace
