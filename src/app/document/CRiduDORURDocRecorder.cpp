// The main window's recorder pop-up: the recorder settings, then every
// recorder to write with.
#include "src/app/document/CRiduDORURDoc.h"

#include "carbon/hiview/HIView.h"
#include "carbon/menus/Menus.h"
#include "carbon/windows/MacWindows.h"
#include "src/app/CRiduDORURApp.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/CRecorder.h"
#include "src/ui/recordersettings/CRecorderMenu.h"

namespace {

// Shows a pop-up menu at a point in a view and carries out the choice: open the recorder settings,
// search for recorders again, or switch to another recorder. CRecorderMenu supplies the menu and
// the scan item goes at its end, so its index is known only once it is appended.
constexpr MenuItemIndex kSettingsItem = 1;
// The last item searches the recorders again: what the no-recorder alert
// asks the user to choose.
constexpr short kWritingStages = 8117, kScanItemText = 13;

MenuItemIndex AppendScanItem(MenuRef menu) {
    MenuItemIndex item = 0;
    FailOSErr(AppendMenuItemTextWithCFString(menu, TCFString("-").StringRef(), kMenuItemAttrSeparator, 0, nullptr));
    FailOSErr(AppendMenuItemTextWithCFString(menu, TCFString(kWritingStages, kScanItemText).StringRef(), 0, 0, &item));
    return item;
}

// The top-left corner of the view's bounds on the screen.
Point GlobalTopLeft(const CHIView& view) {
    WindowRef window = view.GetOwner();
    CHIView content = CHIView::FindContentView(window);
    HIPoint corner = view.Bounds().origin;
    // Two offsets add up: the corner within the window's content, and the content's place on the
    // screen. A corner 20 below a content top of 100 gives 120.
    FailOSErr(HIViewConvertPoint(&corner, view, content));
    Rect contentBounds{};
    FailOSErr(GetWindowBounds(window, kWindowContentRgn, &contentBounds));
    return Point{short(contentBounds.top + corner.y), short(contentBounds.left + corner.x)};
}

} // namespace

void CRiduDORURDoc::ShowRecorderPopup(const CHIView& view, Point where) {
    // A write in progress works through gRecorder, which a choice here could delete.
    if (IsWriting())
        return;
    CRecorderMenu menu(nullptr, nullptr);
    const MenuItemIndex scanItem = AppendScanItem(menu.GetMenu());
    const Point corner = GlobalTopLeft(view);
    const MenuResult result =
        PopUpMenuSelect(menu.GetMenu(), short(corner.v + where.v), short(corner.h + where.h), kSettingsItem);
    // The low word holds the item, the high word the menu ID; item 0 means nothing was chosen.
    const MenuItemIndex item = MenuItemIndex(result & 0xFFFF);
    if (item == 0)
        return;
    if (item == kSettingsItem) {
        DoRecorderSettings();
        return;
    }
    if (item == scanItem) {
        DoScan();
        return;
    }
    // A null result keeps the current recorder. Otherwise gRecorder is replaced before the
    // application hears of the change.
    if (CRecorder* recorder = menu.CreateRecorderForItem(item)) {
        delete gRecorder;
        gRecorder = recorder;
        if (auto* application = dynamic_cast<CRiduDORURApp*>(gApplication))
            application->DoRecorderChanged();
    }
}
