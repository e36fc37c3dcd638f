/*
 * Runs the save dialog of Navigation Services and keeps its reply in fReply until the next run or
 * the destructor disposes of it. GetFileSpec turns that reply into a folder and a name.
 */
#include "src/framework/navigation/LFileDesignator.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/navigation/UNavServicesDialogs.h"

namespace UNavServicesDialogs {

LFileDesignator::LFileDesignator() { NavGetDefaultDialogCreationOptions(&fOptions); }

LFileDesignator::~LFileDesignator() { NavDisposeReply(&fReply); }

bool LFileDesignator::AskDesignateFile(const TCFString& defaultName) {
    return RunDialog(defaultName, NavEventProc, nullptr);
}

bool LFileDesignator::GetFileSpec(TFSSpec& out) const {
    if (!fReply.validRecord || !fReply.saveFileName) return false;
    FSRef folder;
    DescType type = 0;
    Size size = 0;
    // The first item of the selection is the folder; the name comes separately in saveFileName,
    // since the file need not exist yet.
    if (AEGetNthPtr(&fReply.selection, 1, typeFSRef, nullptr, &type, &folder, sizeof folder, &size) != noErr)
        return false;
    out = TFSSpec(folder, TCFString(fReply.saveFileName));
    return true;
}

bool LFileDesignator::RunDialog(const TCFString& defaultName, NavEventUPP eventProc, void* callBackData) {
    NavDisposeReply(&fReply);
    // A copy, so that the location and name set for this dialog don't stay in fOptions.
    NavDialogCreationOptions options = fOptions;
    AEInitializeDesc(&options.defaultLocation);
    options.saveFileName = defaultName.StringRef();
    NavDialogRef dialog = nullptr;
    FailOSErr(NavCreatePutFileDialog(&options, fFileType, fFileCreator, eventProc, callBackData, &dialog));
    return RunAndTakeReply(dialog, &fReply);
}

} // namespace UNavServicesDialogs
