// The program lets go of the bundle's pictures when it exits: views that
// still hold one keep it, but nothing asks for it from the pool again
// without reading the file anew.
#include "tests/app/StartupFixture.h"

#include "src/hiview/skin/UCGImagePool.h"

namespace {

TEST_F(StartupTest, ExitEmptiesTheImagePool) {
    CRiduDORURApp& application = Start();
    TCGImageRef held = UCGImagePool::GetImage("Z6Help.active.png");
    ASSERT_FALSE(held.IsNull());
    ASSERT_EQ(UCGImagePool::GetImage("Z6Help.active.png"), held);
    ASSERT_TRUE(application.Quit());
    application.Exit();

    EXPECT_EQ(CGImageGetWidth(held.Get()), 24u);
    TCGImageRef again = UCGImagePool::GetImage("Z6Help.active.png");
    EXPECT_FALSE(again.IsNull());
    EXPECT_NE(again, held);
}

} // namespace
