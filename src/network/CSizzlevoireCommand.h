// What a session of the network recording service hands to the main thread
// through the command queue: a command word, a file, a value, the shared
// result and the hints. A copy copies the parts and takes one more reference
// of the result; destroying it drops that reference.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/core/TRackPtr.h"
#include "src/network/CSizzlevoireCommandResult.h"
#include "src/network/CSizzlevoireHints.h"

class CSizzlevoireCommand {
public:
    enum Command : UInt32 { kNone = 0, kBurn = 1, kEject = 2, kCloseTray = 3 };

    CSizzlevoireCommand() = default;
    CSizzlevoireCommand(UInt32 command, const TFSSpec& spec, UInt32 value,
                        const TRackPtr<CSizzlevoireCommandResult>& result, const CSizzlevoireHints& hints)
        : fCommand(command), fSpec(spec), fValue(value), fResult(result), fHints(hints) {}

    UInt32 GetCommand() const { return fCommand; }
    const TFSSpec& GetSpec() const { return fSpec; }
    UInt32 GetValue() const { return fValue; }
    const TRackPtr<CSizzlevoireCommandResult>& GetResultPtr() const { return fResult; }
    const CSizzlevoireHints& GetHints() const { return fHints; }
    // The recorder the client chose.
    UInt32 GetRecorder() const { return fValue; }
    bool IsEmpty() const { return fCommand == kNone; }
    // The same job: kind, file and recorder.
    bool operator==(const CSizzlevoireCommand& other) const {
        return fCommand == other.fCommand && fSpec == other.fSpec && fValue == other.fValue;
    }

private:
    UInt32 fCommand = 0;
    TFSSpec fSpec;
    UInt32 fValue = 0;
    TRackPtr<CSizzlevoireCommandResult> fResult;
    CSizzlevoireHints fHints;
};
