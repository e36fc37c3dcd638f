// The check of a data tree's sources before a write: every file still on
// the disk has its size and dates refreshed; the items whose source can no
// longer be reached are listed, and the user either lets them go (they,
// and the folders they leave empty, are removed from the tree) or stops
// the write.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"

class CArray;
class CFailedList;
class CISOBuilder;
class CProgressDLOG;

class CVerifier : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1042;
    static constexpr short kListItem = 4;
    static constexpr short kProgressDialogID = 7207;
    static constexpr short kMessages = 202, kCheckingItem = 41;
    // Up to this many files the check is quick enough to go unannounced.
    static constexpr long kQuietFiles = 100;
    static constexpr long kCounterStep = 10;
    static constexpr long kOKCommand = 100;
    // The dialog's buttons.
    static constexpr short kRemoveItem = 1, kDontWriteItem = 2;
    // Records of the failed list are the builder's tISOMissingItem.
    static constexpr short kFailedBlock = 20;

    CVerifier() = default;
    ~CVerifier() override;

    // True when the write may go ahead.
    static bool VerifyISOBuilder(CISOBuilder* builder);
    // Nobody may be at the screen (a headless run): the question goes to the
    // interaction policy, which answers at once, instead of a dialog that
    // would wait for a click. True when the items are to be removed.
    static bool AskPolicyToRemove(CISOBuilder* builder, CArray& failed);
    // The most item names the question names; the rest are counted.
    static constexpr long kNamedItems = 20;
    // Fills failed with the items whose source is gone; a stop by the user
    // ends the check with what was found until then.
    static void DoVerification(CISOBuilder* builder, CArray& failed);
    // The progress dialog of a check of the whole tree, shown; none for a
    // tree of few files.
    static CProgressDLOG* MakeProgressDialog(CISOBuilder* builder);
    // Removes the failed items, then each folder of theirs left empty
    // (never the root, nor a parent emptied in turn).
    static void RemoveItemsFromBuilder(CISOBuilder* builder, CArray& failed);

    // The dialog listing failed, which stays the caller's. A dialog without
    // its scroll pane fails with the missing-resource error.
    void IVerifier(CISOBuilder* builder, CArray* failed);

    CFailedList* GetList() const { return fList; }

private:
    // Removes the first empty folder of a failed item, from the last
    // record, with its records; false when there is none.
    static bool PruneOneEmptyFolder(CISOBuilder* builder, CArray& failed);

    CFailedList* fList = nullptr;
    CISOBuilder* fBuilder = nullptr;
};
