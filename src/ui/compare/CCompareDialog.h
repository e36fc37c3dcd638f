// The window of a compare director: the choice of files or folders, the two
// wells, the list of differences, the status line, the item being compared,
// progress, and the start and stop button. The worker's counters reach it as
// pending flags that its idle task takes on the main thread.
#pragma once

#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/hiview/attachments/CHIViewFSDropTarget.h"
#include "src/hiview/nib/CNibDialog.h"

#include <memory>
#include <vector>

class CArray;
class CCompareDirector;
class CCompareTable;
struct tMismatch;

class CCompareDialog : public CNibDialog, public LPeriodical {
public:
    static constexpr OSType kSignature = 'Comp';
    enum : SInt32 {
        kWhatPopup = 1, kChooseOriginal = 2, kChooseCopy = 3, kListHost = 4, kPathText = 5, kStatusText = 6,
        kCurrentText = 7, kOriginalCaption = 8, kCopyCaption = 9, kProgress = 10, kBusyBar = 11,
        kStartButton = 12, kOriginalWell = 13, kCopyWell = 14, kIgnoreBox = 15,
    };
    enum : UInt32 { kItemsChanged = 1, kCurrentFileChanged = 4 };
    // The texts of the window.
    static constexpr short kStringsID = 8116;
    static constexpr short kCountStringsID = 226;
    enum : short { kCompareWhatStatus = 1, kStopped = 7, kFinished = 8 };

    CCompareDialog();
    ~CCompareDialog() override;

    void FindItems(CCompareDirector* director);
    void BindItems();
    bool SetComparedItems(long which, const TFSSpec& item);
    short GetCompareWhat() const;
    void SetCompareWhat(short what);
    void SetCompareFileOrFolders(short what);
    void UpdateStatusString(bool reset);
    void SetCompareStatus(long status, bool modal);
    bool GetIgnoreDSStoreSetting() const;
    void SetSelectedFile(const TFSSpec* item);
    void SetItemsCompleted(long done, long total);
    void UpdateItemsCompleted();
    void SetProgress(long value, long maximum);
    void UpdateProgress(long increment);
    void SetTotalToDo(long total);
    void UpdateMismatchCount();
    void SetCurrentFile(const TFSSpec& item);
    void UpdateCurrentFile();
    void SetReadyToCompare(bool ready);
    void StartCompare(bool modal);
    void StopCompare(bool modal);
    const TFSSpec& GetOriginalSpec() const;
    const TFSSpec& GetCopySpec() const;
    void SetResults(CArray* rows, std::vector<tMismatch>* results);
    CCompareTable* GetTable() const { return fTable; }
    void RefreshTable();

    void SpendTime(const EventRecord& event) override;
    void Close() override;

private:
    CHIView& View(SInt32 id);

    std::vector<CHIView> fViews;
    std::unique_ptr<CHIViewFSDropTarget> fOriginalWell;
    std::unique_ptr<CHIViewFSDropTarget> fCopyWell;
    CCompareTable* fTable = nullptr;
    TCFString fMismatchCountText;
    TCFString fItemsDoneText;
    UInt32 fPending = 0;
    long fItemsDone = 0;
    long fItemsTotal = 0;
    TFSSpec fCurrentFile;
    CCompareDirector* fDirector = nullptr;
};
