#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/controllers/CZ5UIControllerData.h"
#include "src/disc/CDisc.h"
#include "tests/support/DocumentFixture.h"

namespace {

TEST_F(DocumentTest, StartsOnTheDataDiscWithItsControllerAndButtons) {
    CRiduDORURDoc& document = StartWithDocument();
    EXPECT_EQ(document.GetDiscType(), 13);
    ASSERT_NE(document.GetDisc(), nullptr);
    EXPECT_EQ(document.GetDisc()->GetDiscType(), 13);
    EXPECT_NE(dynamic_cast<CZ5UIControllerData*>(document.GetCurrentController()), nullptr);
    EXPECT_NE(dynamic_cast<CZ5DataPane*>(document.GetCurrentContentPane()), nullptr);
    HIRect placeholder = FrameOf('66PH');
    for (OSType id : {'6NuD', '6NuF'}) {
        HIRect frame = FrameOf(id);
        EXPECT_EQ(frame.origin.x, placeholder.origin.x) << id;
        EXPECT_EQ(frame.origin.y, placeholder.origin.y) << id;
    }
    EXPECT_EQ(FrameOf('6Add').origin.x, placeholder.origin.x + 60);
    EXPECT_EQ(FrameOf('6Add').origin.y, placeholder.origin.y);
    EXPECT_EQ(document.GetKavor6Control('Z6Tb').GetValue(), 1);
}

} // namespace
