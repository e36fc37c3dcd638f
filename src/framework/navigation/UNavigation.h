// The program's one front for the file dialogs. Each dialog brings the
// program to the front, keeps the program's drop areas from taking drops and
// its windows inactive while it is up. Each operation answers true when the
// user confirmed the dialog and false when the user cancelled; other
// failures are thrown with their code. Flags are the Navigation Services
// option flags; a null title leaves the dialog without one; a null filter
// lists what a default CNavigationFilter accepts (no invisible items).
// Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

class CNavEventHandler;
class CNavigationFilter;
class LFileTypeList;

class UNavigation {
public:
    // One file; types null offers every type; the dialog opens at
    // defaultLocation when given, selecting it when selectDefault.
    static bool AskChooseAnyFile(TFSSpec& out, LFileTypeList* types, unsigned long flags, const TCFString* title,
                                 CNavigationFilter* filter, TFSSpec* defaultLocation, bool selectDefault);
    // Several files, in the order chosen, at most maximum (0: no limit); out
    // is emptied first.
    static bool AskChooseAnyFiles(std::vector<TFSSpec>& out, LFileTypeList* types, unsigned long flags,
                                  const TCFString* title, CNavigationFilter* filter, long maximum);
    static bool AskChooseFolder(TFSSpec& folder, long& folderID, unsigned long flags, const TCFString* title);
    // One file or folder.
    static bool AskChooseObject(TFSSpec& out, unsigned long flags, const TCFString* title,
                                CNavigationFilter* filter, TFSSpec* defaultLocation, bool selectDefault);
    // The place and name to save; replacing (may be null) tells whether an
    // existing file is to be replaced. The type pop-up is left out unless
    // stationery is allowed.
    static bool AskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType, TFSSpec& out,
                            bool* replacing, long flags);
    // One file of the types, without several files and without a filter.
    static bool AskOpenOneFile(TFSSpec& out, LFileTypeList& types, unsigned long flags);

    // --- With a custom area run by the handler.
    static bool NavCustomAskChooseAnyFile(TFSSpec& out, CNavEventHandler& handler, LFileTypeList* types,
                                          const TCFString* title, CNavigationFilter* filter, unsigned long flags);
    static bool NavCustomAskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType,
                                     TFSSpec& out, CNavEventHandler& handler, bool* replacing, unsigned long flags);
    static bool NavCustomAskChooseObjects(std::vector<TFSSpec>& out, CNavEventHandler& handler, unsigned long flags,
                                          const TCFString* title, CNavigationFilter* filter, long maximum);

    // --- With one check box below the browser: checked gives its state and
    // receives the user's choice.
    static bool SingleCheckAskChooseAnyFile(TFSSpec& out, bool& checked, const TCFString& checkBoxTitle,
                                            LFileTypeList* types, const TCFString* title, CNavigationFilter* filter,
                                            unsigned long flags);
    // Always with flags 0x10A5; replacing and flags are not used.
    static bool SingleCheckAskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType,
                                       TFSSpec& out, const TCFString& checkBoxTitle, bool& checked, bool* replacing,
                                       long flags);
    static bool SingleCheckAskChooseObjects(std::vector<TFSSpec>& out, bool& checked, const TCFString& checkBoxTitle,
                                            unsigned long flags, const TCFString* title, CNavigationFilter* filter,
                                            long maximum);

    // Asks for the user's attention, bringing the program to the front.
    static void BringToFront();
};
