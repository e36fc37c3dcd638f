// The converted-items folder: the one folder where the program keeps what it
// makes from the user's media. It is found once and remembered for the run;
// the preferences keep the user's choice and the cleaning rule ("Clean
// Converted Items", 1..5).
//
// Cleaning removes what is being written (".tmp" names, folders with all
// their contents) every time, and otherwise only the kinds of files the
// program makes itself, so a user's own file in the folder survives.
#pragma once

#include "files/Files.h"
#include "src/foundation/files/TFSSpec.h"

#include <vector>

class UKavorConvertedItems {
public:
    // Why the folder is cleaned.
    enum : long { kAfterWrite = 1, kAtQuit = 2, kNow = 3 };
    // The folder's name and the note of a folder that cannot be written.
    static constexpr short kStringsID = 8103;
    enum : short { kFolderNameItem = 3, kNotWritableItem = 14 };

    // In the user's Documents folder for the boot volume (failing without
    // one), at the root of any other volume; made when missing, stepping
    // around a file of that name.
    static TFSSpec GetDefaultConvertedItemsFolder(short volume);
    // The folder in use: the preferred one (made when missing) unless it is
    // gone to the Trash or cannot be had, then the default.
    static TFSSpec GetConvertedItemsFolder(short volume);
    // False when no usable folder could be found, with folder untouched.
    static bool GetConvertedItemsFolder(TFSSpec& folder);
    // The item of that name in the folder, there or not; the unique form
    // steps around a taken name ("name[1].ext").
    static TFSSpec GetItemSpec(const TCFString& name, short volume);
    static TFSSpec GetUniqueItemSpec(const TCFString& name, short volume);
    // The user picks a folder; a folder of the converted-items name is used
    // as it is, any other gets such a folder inside. Cancelling changes
    // nothing.
    static void Change();
    // Nothing at all while another copy of the program shares the folder:
    // what looks old or temporary may be that copy's work in progress.
    static void CleanConvertedItemsFolder(long occasion);
    static void RemoveAllTempFilesAndFolders();

private:
    static void DeleteListOfFileSpecs(std::vector<TFSSpec>& items);
};

// Whether another copy of the program runs with this one's settings (and so
// its converted-items folder); counting stops at two copies.
bool AnotherKavorIsRunning();
