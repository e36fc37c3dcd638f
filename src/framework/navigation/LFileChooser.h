// A file dialog that chooses existing items: one or several files, a folder
// or any object, through Navigation Services with the standard event
// routine. The reply stays with the chooser until the next dialog.
#pragma once

#include "carbon/navigation/Navigation.h"
#include "src/foundation/files/TFSSpec.h"

class LFileTypeList;

namespace UNavServicesDialogs {

class LFileChooser {
public:
    LFileChooser();
    virtual ~LFileChooser();
    LFileChooser(const LFileChooser&) = delete;
    LFileChooser& operator=(const LFileChooser&) = delete;

    NavDialogCreationOptions* GetDialogOptions() { return &fOptions; }
    void SetObjectFilterProc(NavObjectFilterUPP filterProc) { fFilterProc = filterProc; }
    // Where the dialog opens; select asks for the item to be selected.
    void SetDefaultLocation(const TFSSpec& location, bool select);

    // Each answers whether the reply is valid: false after a cancel; other
    // failures are thrown.
    bool AskOpenFile(const LFileTypeList& types);
    bool AskChooseOneFile(const LFileTypeList& types, TFSSpec& out);
    bool AskChooseFolder(TFSSpec& folder, long& folderID);

    bool IsValid() const { return fReply.validRecord; }
    long GetNumberOfFiles() const;
    // Item index from 1; false when there is none.
    bool GetFileSpec(long index, TFSSpec& out) const;

protected:
    enum class Kind { kGetFile, kChooseFile, kChooseFolder, kChooseObject };
    // Runs one dialog with the options, the default location, the filter and
    // the routine given; the desktop is inactive while it runs.
    bool RunDialog(Kind kind, NavTypeListHandle types, NavEventUPP eventProc, void* callBackData);

    NavDialogCreationOptions fOptions;
    NavObjectFilterUPP fFilterProc = nullptr;
    TFSSpec fDefaultLocation;
    bool fHasDefaultLocation = false;
    bool fSelectDefault = false;
    NavReplyRecord fReply;
};

} // namespace UNavServicesDialogs
