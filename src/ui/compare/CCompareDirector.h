// The director of a compare window: two files or two folders (volumes and
// mounted discs are folders) compared on a worker thread, with every
// difference listed as one row. Several windows may be open at once; the
// scripting suite's compare event runs one modally on two given items.
#pragma once

#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/ui/compare/CCompareReporter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CArray;
class CCompareDialog;
class CThreadController;

class CCompareDirector : public CNibDialogDirector, public CCompareReporter {
public:
    enum : short { kFolders = 1, kFiles = 2 };
    enum : long { kStopped = 1, kCompleted = 2 };
    enum : long { kOriginal = 0, kCopy = 1 };
    // The rows that end a comparison.
    static constexpr size_t kMaxMismatches = 1000;

    // What a modal comparison leaves for its caller: the error that ended it
    // (0 for a comparison that ran to its end, 1 for a stop) and the rows as
    // the list's Copy gives them.
    struct tModalOutcome {
        SInt32 error = 0;
        TCFString rows;
    };

    // A new modeless window.
    static void RunCompareDialog();
    // True when the two are identical; an item compared with itself is so at
    // once, without a window.
    static bool RunCompareDialogModally(const TFSSpec& original, const TFSSpec& copy,
                                        tModalOutcome* outcome = nullptr);

    CCompareDirector();
    ~CCompareDirector() override;

    void ICompareDirector();

    // --- Reports of the worker. They only note what the window is to show,
    // under a lock of their own; the window's idle task takes the notes on
    // the main thread, so the worker never waits for the main thread's turn
    // file by file.
    void SetTotalToDo(long total) override;
    void UpdateProgress(long increment) override;
    bool UserRequestedStop() const override { return fStopRequested; }
    void SetCurrentFile(const TFSSpec& item) override;
    void SetItemsCompleted(long done, long total) override;
    void AddMismatch(const tMismatch& mismatch) override;

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    bool Close(bool quitting) override;
    OSStatus HandleUserEventSelf(EventHandlerCallRef callRef, EventRef event) override;

    void StartCompare(bool modal);
    void DoStopCompare();
    // On the worker, under the task level.
    void CompareThreadIsDone(long result, SInt32 code);
    void CompareHasStopped();
    bool NoDifferences() const;
    long GetMismatchCount() const;
    void ClearResults();
    // Main thread: appends the results that arrived since to the rows;
    // true when there were any.
    bool UpdateMismatches();
    // Main thread: hands the worker's notes of progress, items and the
    // current file to the window.
    void TakeReports();
    bool CheckIfReadyToCompare(bool clearResults);
    bool ChooseOriginalOrSource(long which);
    void UpdateWindowTitle();
    long GetThreadCount() const;
    void WaitForThreadToComplete();
    void WillClose() { fWindowClosing = true; }
    CCompareDialog* GetCompareDialog() const;
    CArray* GetResultsDummyArray() const { return fRows.get(); }
    CThreadController* GetThreadController() const { return fController.get(); }
    // The error of the last comparison; 0 when it completed.
    SInt32 GetLastError() const { return fLastError; }
    bool IsFinished() const { return fFinished; }

    // Compare windows opened since start-up; never decreases.
    static long sCompareWindowCounter;

private:
    void ShowTooManyMismatches();
    void ApplyCompareWhat(short what);

    short fCompareWhat = kFolders;
    std::unique_ptr<std::vector<tMismatch>> fResults;
    std::unique_ptr<CArray> fRows;
    bool fModal = false;
    bool fFinished = false;
    bool fThreadDone = false;  // the thread has told its end
    std::atomic<bool> fStopRequested{false};
    std::atomic<bool> fWindowClosing{false};
    UInt32 fPending = 0;
    SInt32 fLastError = 0;
    std::unique_ptr<CThreadController> fController;

    // What the worker noted for the window, under fReportLock.
    struct tReports {
        std::vector<tMismatch> mismatches;
        size_t mismatchesSeen = 0;
        long total = -1;
        long progress = 0;
        long done = 0, items = 0;
        bool itemsChanged = false;
        TFSSpec current;
        bool currentChanged = false;
    };
    mutable std::mutex fReportLock;
    tReports fReports;
};
