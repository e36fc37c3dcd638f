// Tells the user about aliases whose targets cannot be found: one as a note
// (message 42 of string list 202, the item's path as ^1), several in a list
// dialog ('DLOG' 1047). Showing them belongs to the user interface, which
// puts its presenter in place; until one is there (a headless run), each item
// is reported as one line on the standard error.
#pragma once

#include "files/Files.h"
#include "src/foundation/files/TFSSpec.h"

#include <vector>

class UAliases {
public:
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // The note of message 42 of 'STR#' 202 with the item's full POSIX path.
        virtual void PostNote(const TCFString& fullPath) = 0;
        // The list dialog of the items, run until it is dismissed.
        virtual void ShowList(const std::vector<FSRef>& items) = 0;
    };

    // Not owned; null puts back the standard-error report.
    static void SetPresenter(Presenter* presenter);

    static void ReportUnresolvableAlias(const TFSSpec& spec);
    // Nothing for none, a note for one, the list for more (an item that does
    // not exist throws -43).
    static void ReportUnresolvableAliases(const std::vector<TFSSpec>& specs);

private:
    static Presenter* cPresenter;
};
