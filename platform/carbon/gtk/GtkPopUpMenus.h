// Pop-up menus on a desktop: PopUpMenuSelect shows the model's menu as a
// GtkMenu at the control, its items, separators, marks and submenus as the
// model has them, and answers the item the user picks. The menu runs on the
// program's own loop; it closes unchosen when the user dismisses it, when
// an Apple event waits (a script's quit among them; a script's events are
// left unread meanwhile) or when a signal ends the program, so that the
// program serves them in its own loop, outside the menu. Main thread only.
#pragma once

class GtkPopUpMenus {
public:
    static void Install();
};
