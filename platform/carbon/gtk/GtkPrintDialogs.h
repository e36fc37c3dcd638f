// The print sessions' dialogs on a desktop: GTK's page-setup dialog, and
// GTK's print dialog with its "print to file" printer, whose PDF file the
// session then writes (the program prints to no other printer). Each dialog
// runs on the program's own loop until the user answers. Main thread only.
#pragma once

#include <string>

class GtkPrintDialogs {
public:
    // Puts the dialogs in place of the interaction policy's answers.
    static void Install();
};
