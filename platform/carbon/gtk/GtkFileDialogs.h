// Navigation Services on a desktop: the file dialogs are the desktop's file
// chooser (GtkFileChooserNative), the dialog's check box a choice of the
// chooser. Choosing files and folders together, a type list or the
// program's object filter need a chooser that asks the program about each
// item: a GtkFileChooserDialog whose filter calls the dialog's own. The
// dialog runs on the program's own loop until the user answers; events for
// the program's windows meanwhile go to the dialog's event routine. Main
// thread only.
#pragma once

class GtkFileDialogs {
public:
    // Puts the chooser in place of the interaction policy's answers.
    static void Install();
};
