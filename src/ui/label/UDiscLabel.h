// The folder of disc labels that the tattoo dialog lists: the pictures in it
// (".png" files, the label program's output), then the pictures the user
// dropped on the dialog, kept apart so that removing one never touches its
// file. The folder outlives the run in the preferences.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

class UDiscLabel {
public:
    static const char* const kLabelFileSuffix;

    // The folder the preferences name, else "Disc Labels" in the user's
    // Documents folder, made when missing.
    static TFSSpec GetLabelFolderSpec();
    // A folder becomes the label folder and is stored in the preferences;
    // a file (or what no longer exists) is ignored with noErr, and the
    // folder stays as it was.
    static OSErr SetLabelFolderSpec(const TFSSpec& folder);

    static void ScanFolder();
    static long GetNumLabelFiles();
    // 1 to the count; another index raises paramErr.
    static TFSSpec GetLabelFileSpec(long index);
    // Without the suffix; empty for an index out of range.
    static TCFString GetLabelFileName(long index);
    // The label program's project beside the label: the label's name
    // without its suffix; whether it exists.
    static bool GetProjectFileRef(long index, TFSSpec& project);
    // The project file when there is one, then the label file.
    static void DeleteLabelFile(long index);

    // Of the folder's label files: the latest modification (seconds), and
    // its label's index; 0 and 0 when there is none.
    static UInt32 GetMostRecentModificationDate() { return cNewestFileModDate; }
    static long GetMostRecentlyModifiedLabelFile() { return cNewestFile; }
    // The first label of that exact name; 0 when none.
    static long FindLabelFile(const TCFString& name);

    static bool IsCustomLabelFile(long index);
    static bool IsCustomLabelFile(const TFSSpec& file);
    // A dropped picture joins the list once; its index.
    static long AddCustomLabelFile(const TFSSpec& file);
    // Out of the list at the next scan; its file stays.
    static void RemoveCustomLabelFile(long index);

    // For tests: the program's state as at start.
    static void Forget();

private:
    static TFSSpec cLabelFolder;
    static bool cHaveFolder;
    static std::vector<TFSSpec> cLabelRefs;
    static std::vector<TFSSpec> cCustomLabelRefs;
    static UInt32 cNewestFileModDate;
    static long cNewestFile;
};
