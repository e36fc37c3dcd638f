// The program's desktop around a system modal dialog: deactivated (with
// the arrow cursor) while the dialog is up, activated again after it.
#pragma once

class UDesktop {
public:
    static void Deactivate();
    static void Activate();
};
