/*
 * Runs the open and choose dialogs and keeps the reply. The asking methods differ in the kind and
 * type list they give RunDialog, which prepares the options, creates the dialog and has
 * RunAndTakeReply fill fReply. GetNumberOfFiles and GetFileSpec then read that reply, which lasts
 * until the next run or the destructor.
 */
#include "src/framework/navigation/LFileChooser.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/navigation/LFileTypeList.h"
#include "src/framework/navigation/UNavServicesDialogs.h"

namespace UNavServicesDialogs {

LFileChooser::LFileChooser() { NavGetDefaultDialogCreationOptions(&fOptions); }

LFileChooser::~LFileChooser() { NavDisposeReply(&fReply); }

void LFileChooser::SetDefaultLocation(const TFSSpec& location, bool select) {
    // The location is only stored here; RunDialog resolves it at each run.
    fDefaultLocation = location;
    fHasDefaultLocation = true;
    fSelectDefault = select;
}

bool LFileChooser::AskOpenFile(const LFileTypeList& types) {
    return RunDialog(Kind::kGetFile, types.TypeListHandle(), NavEventProc, nullptr);
}

bool LFileChooser::AskChooseOneFile(const LFileTypeList& types, TFSSpec& out) {
    bool chosen = RunDialog(Kind::kChooseFile, types.TypeListHandle(), NavEventProc, nullptr);
    return chosen && GetFileSpec(1, out);
}

bool LFileChooser::AskChooseFolder(TFSSpec& folder, long& folderID) {
    bool chosen = RunDialog(Kind::kChooseFolder, nullptr, NavEventProc, nullptr);
    if (!chosen || !GetFileSpec(1, folder)) return false;
    folderID = long(folder.GetNodeID());
    return true;
}

long LFileChooser::GetNumberOfFiles() const {
    long count = 0;
    // An invalid reply counts as no files, which also makes GetFileSpec refuse every index.
    if (!fReply.validRecord || AECountItems(&fReply.selection, &count) != noErr) return 0;
    return count;
}

bool LFileChooser::GetFileSpec(long index, TFSSpec& out) const {
    // Indexes start at 1, as in Apple event lists.
    if (index < 1 || index > GetNumberOfFiles()) return false;
    FSRef ref;
    DescType type = 0;
    Size size = 0;
    if (AEGetNthPtr(&fReply.selection, index, typeFSRef, nullptr, &type, &ref, sizeof ref, &size) != noErr)
        return false;
    out = TFSSpec(ref);
    return true;
}

bool LFileChooser::RunDialog(Kind kind, NavTypeListHandle types, NavEventUPP eventProc, void* callBackData) {
    // The last run's reply is released first, so one chooser can run several dialogs.
    NavDisposeReply(&fReply);
    // Working on a copy keeps this run's location and selection flag out of fOptions.
    NavDialogCreationOptions options = fOptions;
    // An empty descriptor lets the disposal below run even when no location is set.
    AEInitializeDesc(&options.defaultLocation);
    FSRef location;
    // A location that gives no file reference is skipped, and the dialog opens without one.
    if (fHasDefaultLocation && fDefaultLocation.GetFSRef(location)) {
        FailOSErr(AECreateDesc(typeFSRef, &location, sizeof location, &options.defaultLocation));
        if (fSelectDefault)
            options.optionFlags |= kNavSelectDefaultLocation;
        else
            options.optionFlags &= ~NavDialogOptionFlags(kNavSelectDefaultLocation);
    }
    NavDialogRef dialog = nullptr;
    OSStatus status = noErr;
    switch (kind) {
    case Kind::kGetFile:
        status = NavCreateGetFileDialog(&options, types, eventProc, nullptr, fFilterProc, callBackData, &dialog);
        break;
    case Kind::kChooseFile:
        status = NavCreateChooseFileDialog(&options, types, eventProc, nullptr, fFilterProc, callBackData, &dialog);
        break;
    case Kind::kChooseFolder:
        status = NavCreateChooseFolderDialog(&options, eventProc, fFilterProc, callBackData, &dialog);
        break;
    case Kind::kChooseObject:
        status = NavCreateChooseObjectDialog(&options, eventProc, nullptr, fFilterProc, callBackData, &dialog);
        break;
    }
    // The descriptor is disposed of before the status is checked, so that a failed creation does
    // not leak it.
    AEDisposeDesc(&options.defaultLocation);
    FailOSErr(status);
    return RunAndTakeReply(dialog, &fReply);
}

} // namespace UNavServicesDialogs
