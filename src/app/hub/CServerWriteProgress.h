// The progress of a write that a client on the network asked for: shown in
// the document's own progress display as any write's, and also kept in the
// job's shared result, where the client's STATUS requests read it. The result
// only ever grows and stays short of the whole until the write has ended.
#pragma once

#include "src/foundation/core/TRackPtr.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/network/CSizzlevoireCommandResult.h"

#include <vector>

class CServerWriteProgress : public CProgressIndicator {
public:
    // shown may be null: the result is still kept.
    CServerWriteProgress(CProgressIndicator* shown, const TRackPtr<CSizzlevoireCommandResult>& result);

    void CheckCancelCondition() override;
    void Cancel() override;
    void SetTotalToDo(long total) override;
    void UpdateProgress(long amount) override;
    void SetProgress(long amount) override;
    void DelayProgressUpdate() override;
    void Push() override;
    void Pop() override;
    void SetString(const TCFString& text) override;
    void SetIndString(short listID, short item) override;
    void SetPrefixString(const TCFString& prefix) override;
    void WaitUntilStringWasVisible() override;
    void StartCounting(long first, long second) override;
    void SetCounter(long value) override;
    void UpdateCounter(long amount) override;
    void StopCounting() override;
    void SetTimer(long value) override;
    void BringUp() override;
    void BringDown() override;

    double GetReported() const { return fReported; }

private:
    struct Level {
        long total = 0;
        long done = 0;
    };
    void Report();

    CProgressIndicator* fShown;
    TRackPtr<CSizzlevoireCommandResult> fResult;
    Level fLevel;
    std::vector<Level> fSaved;
    double fReported = 0.0;
};
