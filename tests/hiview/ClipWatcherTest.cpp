// Clip watchers: what tells their listeners that a view's place or clipping
// may have changed; and the fixer that keeps classic controls placed in
// their parent view.
#include "HIViewFixture.h"

#include "src/hiview/attachments/HICControlFixerAttachment.h"
#include "src/hiview/attachments/HIClipWatcherAttachment.h"
#include "src/hiview/events/LListener.h"
#include "src/hiview/views/TContainerView.h"

#include <functional>

namespace {

// Puts three views inside each other, hangs a clip watcher on the innermost and counts the notices
// it sends. A case makes one change inside NoticesFrom and looks at how far the count rose. The
// expectations ask for more than zero or for exactly zero, so how many notices one move gives is
// left open. The last case needs no watcher and checks the control fixer through the frame alone.
class CountingListener : public LListener {
public:
    void ListenToMessage(SInt32 message, void* param) override {
        if (message == HIClipWatcherAttachment::kClipChangedMessage) {
            ++fCount;
            fLastParam = param;
        }
    }
    int fCount = 0;
    void* fLastParam = nullptr;
};

class ClipWatcherTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        fOuter = MakeView<TContainerView>(Rect4(0, 0, 300, 200));
        fParent = MakeView<TContainerView>(Rect4(10, 10, 200, 150), fOuter);
        fView = MakeView<TContainerView>(Rect4(5, 5, 50, 50), fParent);
        fWatcher = new HIClipWatcherAttachment(fView, 'tClW');
        fWatcher->AddListener(&fListener);
    }

    // How many notices one change gives.
    int NoticesFrom(const std::function<void()>& change) {
        // The count is never reset, so the difference is what belongs to this change; notices from
        // setup or earlier changes drop out.
        int before = fListener.fCount;
        change();
        return fListener.fCount - before;
    }

    CHIView fOuter, fParent, fView;
    HIClipWatcherAttachment* fWatcher = nullptr;
    CountingListener fListener;
};

TEST_F(ClipWatcherTest, MovesOfTheViewOrItsSuperviewAreTold) {
    EXPECT_GT(NoticesFrom([&] { fView.MoveBy(3, 0); }), 0);
    // The message parameter is the watcher itself, which lets one listener tell several watchers
    // apart.
    EXPECT_EQ(fListener.fLastParam, fWatcher);
    EXPECT_GT(NoticesFrom([&] { fParent.MoveBy(0, 4); }), 0);
    EXPECT_GT(NoticesFrom([&] { fParent.Hide(); }), 0);
    EXPECT_EQ(NoticesFrom([&] { fOuter.MoveBy(1, 1); }), 0) << "only the superview is watched";
}

TEST_F(ClipWatcherTest, MovingToAnotherSuperviewWatchesTheNewOne) {
    CHIView other = MakeView<TContainerView>(Rect4(0, 0, 100, 100));
    fView.RemoveFromSuperview();
    other.AddSubview(fView);
    // The old parent moves after the view has left it; a notice here would mean the watcher still
    // listened to it.
    EXPECT_EQ(NoticesFrom([&] { fParent.MoveBy(2, 2); }), 0);
    EXPECT_GT(NoticesFrom([&] { other.MoveBy(2, 2); }), 0);
}

TEST_F(ClipWatcherTest, AListenerThatGoesIsForgotten) {
    {
        // The listener dies at the end of this block without being removed by hand. The move after
        // the block would reach a dead object if the watcher still held it.
        CountingListener brief;
        fWatcher->AddListener(&brief);
        fView.MoveBy(1, 1);
        EXPECT_GT(brief.fCount, 0);
    }
    EXPECT_GT(NoticesFrom([&] { fView.MoveBy(1, 1); }), 0);
}

TEST_F(HIViewTest, ClassicControlFixerKeepsTheFrameInTheParentsCoordinates) {
    CHIView parent = MakeView<TContainerView>(Rect4(20, 30, 200, 200));
    CHIView control = MakeView<TContainerView>(Rect4(0, 0, 40, 20), parent);
    new HICControlFixerAttachment(control);
    // The system places the control in the window's content coordinates.
    control.SetFrame(Rect4(50, 60, 40, 20));
    // The parent starts at (20, 30), so (50, 60) becomes 50 - 20 = 30 and 60 - 30 = 30; the size
    // stays 40 by 20.
    EXPECT_TRUE(CGRectEqualToRect(control.Frame(), Rect4(30, 30, 40, 20)));
}

} // namespace
