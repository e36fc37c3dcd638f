/*
 * Converts points between local and global coordinates in a window and in a separate port, before
 * and after the origin moves.
 */
#include "ModelFixture.h"

#include "carbon/drawing/QuickDraw.h"

namespace {

class LocalCoordinates : public ModelTest {};

TEST_F(LocalCoordinates, FollowTheOriginOfWindowsAndOtherPorts) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 200, 300, 500});
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(w);
    SetOrigin(10, 20);
    // A Point lists v before h, so this is h 10, v 20, the new origin.
    Point pt = {20, 10}; // the content's top-left pixel
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, 200);
    EXPECT_EQ(pt.v, 100);
    GlobalToLocal(&pt);
    EXPECT_EQ(pt.h, 10);
    EXPECT_EQ(pt.v, 20);
    SetOrigin(0, 0);
    pt = Point{0, 0};
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, 200);

    // A port of its own is global until its origin moves.
    CGrafPtr own = CreateNewPort();
    SetPort(own);
    pt = Point{5, 5};
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, 5);
    // Global is local minus origin here: 5 - (-30) = 35.
    SetOrigin(-30, 0);
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, 35);
    SetPort(saved);
    DisposePort(own);
}

} // namespace
