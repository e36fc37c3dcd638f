// The whole gallery as a fresh main window shows it: every skinned view at
// once, drawn from the bundle's own pictures and texts where it sits in the
// window, with icons from the bundle alone.
#include "GalleryFixture.h"

#include "carbon/icons/IconServicesTesting.h"
#include "resources/Resources.h"
#include "tests/support/TestPaths.h"

namespace {

class WholeGalleryTest : public GalleryTest {
protected:
    void SetUp() override {
        IconServicesTestingSetDataFolders({});
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        GalleryTest::SetUp();
    }
    void TearDown() override {
        GalleryTest::TearDown();
        if (fResources > 0) CloseResFile(fResources);
        IconServicesTestingUseXDGDataFolders();
    }

    short fResources = -1;
};

TEST_F(WholeGalleryTest, EveryViewDrawsFromTheBundlesPictures) {
    ExpectViewLooksLike(fContent, "gallery.png");
}

} // namespace
