// A file dialog that names a file to save and the folder to save it in,
// through Navigation Services with the standard event routine.
#pragma once

#include "carbon/navigation/Navigation.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

namespace UNavServicesDialogs {

class LFileDesignator {
public:
    LFileDesignator();
    virtual ~LFileDesignator();
    LFileDesignator(const LFileDesignator&) = delete;
    LFileDesignator& operator=(const LFileDesignator&) = delete;

    NavDialogCreationOptions* GetDialogOptions() { return &fOptions; }
    void SetFileType(OSType type) { fFileType = type; }
    void SetFileCreator(OSType creator) { fFileCreator = creator; }

    // Whether the reply is valid: false after a cancel; other failures are
    // thrown.
    bool AskDesignateFile(const TCFString& defaultName);

    bool IsValid() const { return fReply.validRecord; }
    bool IsReplacing() const { return fReply.validRecord && fReply.replacing; }
    // The file named in the folder chosen; false without a valid reply.
    bool GetFileSpec(TFSSpec& out) const;

protected:
    bool RunDialog(const TCFString& defaultName, NavEventUPP eventProc, void* callBackData);

    NavDialogCreationOptions fOptions;
    OSType fFileType = 0;
    OSType fFileCreator = 0;
    NavReplyRecord fReply;
};

} // namespace UNavServicesDialogs
