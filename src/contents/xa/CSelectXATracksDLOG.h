// The dialog in which the user makes up the data tracks of an XA disc: a
// list of image tracks to which image files are added (by the Add button or
// by dropping them on the list), from which tracks are removed, in which
// they are reordered by dragging, and whose selected track's sector size is
// set through Options. The disc's own tracks are shown too; removing one
// only takes it off the list, as the disc still holds it until the user
// confirms.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/framework/dialogs/CDLOGDirector.h"

#include <vector>

class CButton;
class CDropData;
class CTrack;
class CVoidPtrArray;
class CXATrackList;

class CSelectXATracksDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1013;
    enum : long {
        kRemoveItem = 4,
        kHeaderItem = 5,
        kFrameItem = 6,
        kOptionsItem = 7,
    };
    enum : long {
        kOKCommand = 100,
        kAddCommand = 25006,
        kRemoveCommand = 25007,
        kOptionsCommand = 25019,
    };
    static constexpr long kMaxTracks = 99;

    CSelectXATracksDLOG() = default;
    ~CSelectXATracksDLOG() override;

    // Missing items 4, 6 or 7 fail with the Resource Manager's error.
    void ISelectXATracksDLOG(CDirectorOwner* owner);
    // Runs the dialog on tracks, which the user edits in place; own are the
    // tracks the disc held before, never disposed here. True when confirmed.
    bool DoSelectXATracksDLOG(CVoidPtrArray* own, CVoidPtrArray* tracks);

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;

    // Dropped files are added where they were dropped; other drops are not
    // for this list.
    virtual void DoAcceptDropData(CDropData* data);
    // Each file becomes a track before row, or one track per data track of
    // a bin image; at 99 tracks a beep ends the adding.
    virtual void DoAddFSSpecList(std::vector<TFSSpec>& files, long row);
    virtual void DoAddTrack();
    // A new XA track of the file (of the bin image's track when track is
    // not 0); a failure is shown, unless silent, and gives null.
    virtual CTrack* CreateTrack(const TFSSpec* file, void* track);
    virtual void DoRemoveTrack();
    virtual void DoTrackOptions();
    virtual void AdjustButtons();

    CXATrackList* GetTrackList() const { return fList; }
    CButton* GetRemoveButton() const { return fRemoveButton; }
    CButton* GetOptionsButton() const { return fOptionsButton; }

    // Where the dialog stood when last confirmed, global; empty before.
    static Rect GetLastBounds() { return sLastBounds; }
    static void SetLastBounds(const Rect& bounds) { sLastBounds = bounds; }
    // Minimum height and width, maximum height and width.
    static const Rect kSizeLimits;

private:
    CVoidPtrArray* Tracks() const;
    void MakeTrackList();
    void PlaceWindow();
    enum AddResult { kAdded, kNotMade, kListFull };
    // The tracks of one file inserted before *row, which advances.
    AddResult AddFile(const TFSSpec& file, long* row);
    AddResult AddTrackOf(const TFSSpec* file, void* number, long* row);
    static void EnableButton(CButton* button, bool enabled);

    CXATrackList* fList = nullptr;
    CVoidPtrArray* fOwnTracks = nullptr;
    CButton* fRemoveButton = nullptr;
    CButton* fOptionsButton = nullptr;
    // While the list moves rows its selection changes many times.
    bool fInSelectionBatch = false;

    static Rect sLastBounds;
};
