// The dialog in which the user picks the session of a multisession disc
// that a new data tree is built on. While it is open it watches the current
// recorder; as soon as a disc is ready it lists the disc's sessions with
// their volume names, sizes and dates, read from each session's own volume
// descriptor.
#pragma once

#include "base/MacTypes.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CArray;
class CButton;
class CSessionList;
class CStaticTextControl;
struct tImportSessionInfo;

class CImportSessionDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1044;
    static constexpr short kStrings = 239;
    static constexpr short kNoSessionsItem = 1, kNoDiscItem = 2, kBusyItem = 3;
    static constexpr short kAudioTracksItem = 4, kAudioTrackItem = 5, kUnreadableItem = 6;
    static constexpr short kTOCMessages = 215, kTOCUnreadableItem = 14;
    static constexpr short kOKItem = 1, kHeaderItem = 4, kModeGroupItem = 6, kAsTreeItem = 7,
                           kIntoFolderItem = 8, kListItem = 9, kCaptionItem = 10;
    static constexpr long kOKCommand = 100, kCancelCommand = 101, kDoubleClickCommand = 29000;
    static constexpr long kCheckTicks = 30;
    static constexpr short kDescriptorTries = 10;
    static constexpr long kRetryTicks = 30;

    // What the dialog shows.
    enum State : short { kUnknown = -1, kNoDisc = 0, kBusy = 1, kReady = 2 };

    // One row of the list.
    struct Session {
        Str63 name;
        UInt32 start;
        // In 2048-byte blocks.
        UInt32 size;
        // Seconds of the Mac clock; 0 when the session holds no readable
        // ISO 9660 volume, which makes it unusable.
        UInt32 date;
    };

    CImportSessionDLOG();
    ~CImportSessionDLOG() override;

    // Runs the dialog on info; a cancel, or a recorder that cannot take a
    // further session, throws the silent LException 1. The dialog goes on
    // every path.
    static void GetSession(tImportSessionInfo& info);

    void IImportSessionDLOG(CDirectorOwner* owner);
    // True, with info filled in, when the user chose a session.
    virtual bool DoImportSessionDLOG(tImportSessionInfo& info);
    virtual void AdjustButtons();

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;
    void Dawdle(long* maxSleep) override;

    void SetState(short state);
    void CreateSessionArray();

    CSessionList* GetList() const { return fList; }
    CArray* GetSessions() const { return fSessions; }
    short GetState() const { return fState; }

private:
    // Fills a data session's name, size and date from its descriptors;
    // false when its primary descriptor could not be read.
    bool ReadVolumeDescriptor(Session& session);
    void ReadJolietName(Session& session);
    // One block of 2048 bytes of the disc, read once.
    static bool ReadBlock(UInt32 block, UInt8* buffer);
    void AddSession(const Session& session);
    void SetCaption(short item);

    CArray* fSessions = nullptr;
    CSessionList* fList = nullptr;
    CButton* fOKButton = nullptr;
    CStaticTextControl* fCaption = nullptr;
    bool fJoliet = false;
    short fState = kUnknown;
    bool fFirstCheck = true;
    UInt32 fLastCheck = 0;
};
