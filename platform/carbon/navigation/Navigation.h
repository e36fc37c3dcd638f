// Navigation Services: the system's file dialogs (choose a file, several
// files, a folder or any object; name and place a file to save), each
// optionally with a custom area of the program's own dialog items.
//
// Headless, a dialog is put to the interaction policy (InteractionPolicy.h)
// when it runs: the policy names the folders it looks into and sees their
// items as a user would, passed through the type list and the program's
// object filter, with the dialog's flags, title and check box; it answers the
// items chosen, or the name and folder to save, the check box's state, or a
// cancel. While the dialog is up the events waiting in the queue go to the
// program's event routine (kNavCBEvent), as the system passes on what it
// does not handle itself; a check box the policy changed is clicked through
// that routine too. Main thread only.
#pragma once

#include "appleevents/AEDataModel.h"
#include "base/MacTypes.h"
#include "carbon/events/Events.h"
#include "carbon/windows/WindowRefs.h"
#include "corefoundation/CFString.h"
#include "files/Files.h"

using NavDialogOptionFlags = UInt32;
enum : NavDialogOptionFlags {
    kNavDefaultNavDlogOptions = 0x000000E4,
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004,
    kNavAllFilesInPopup = 0x00000010,
    kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040,
    kNavAllowMultipleFiles = 0x00000080,
    kNavAllowInvisibleFiles = 0x00000100,
    kNavDontResolveAliases = 0x00000200,
    kNavSelectDefaultLocation = 0x00000400,
    kNavSelectAllReadableItem = 0x00000800,
    kNavSupportPackages = 0x00001000,
};

using NavEventCallbackMessage = SInt32;
enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBCustomize = 1,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBUserAction = 12,
};

using NavFilterModes = SInt16;
enum : NavFilterModes { kNavFilteringBrowserList = 0 };

using NavUserAction = UInt32;
enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
};

using NavCustomControlMessage = SInt32;
enum : NavCustomControlMessage {
    // parms: the 'DITL' handle whose items join the custom area.
    kNavCtlAddControlList = 19,
    // parms: a UInt16 receiving the dialog item number before the first
    // custom item (the custom items are that number + 1 onward).
    kNavCtlGetFirstControlID = 20,
};

using NavDialogRef = struct OpaqueNavDialogRef*;
using NavContext = NavDialogRef;

struct NavEventData {
    // kNavCBEvent: the event; for a mouse-down, itemHit is the dialog item
    // under it (0 for none).
    EventRecord* event = nullptr;
    SInt16 itemHit = 0;
};

struct NavCBRec {
    UInt16 version = 0;
    NavDialogRef context = nullptr;
    // The dialog's window: GetDialogFromWindow gives its items.
    WindowRef window = nullptr;
    // Customize: top-left given; the program sets the right and bottom.
    Rect customRect{};
    Rect previewRect{};
    NavEventData eventData;
    NavUserAction userAction = kNavUserActionNone;
};
using NavCBRecPtr = NavCBRec*;

// What the object filter is told of an item.
struct NavFileOrFolderInfo {
    UInt16 version = 0;
    Boolean isFolder = false;
    // False for an item the Finder hides (its invisible flag or a leading
    // dot in its name).
    Boolean visible = true;
    struct {
        FInfo finderInfo;
    } fileInfo{};
    struct {
        DInfo finderDInfo;
    } folderInfo{};
};

using NavEventProcPtr = void (*)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms,
                                 void* callBackUD);
using NavEventUPP = NavEventProcPtr;
// theItem is a 'fsrf' descriptor of the item; info a NavFileOrFolderInfo.
using NavObjectFilterProcPtr = Boolean (*)(AEDesc* theItem, void* info, void* callBackUD,
                                           NavFilterModes filterMode);
using NavObjectFilterUPP = NavObjectFilterProcPtr;
using NavPreviewProcPtr = Boolean (*)(NavCBRecPtr callBackParms, void* callBackUD);
using NavPreviewUPP = NavPreviewProcPtr;

NavEventUPP NewNavEventUPP(NavEventProcPtr userRoutine);
void DisposeNavEventUPP(NavEventUPP userUPP);
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr userRoutine);
void DisposeNavObjectFilterUPP(NavObjectFilterUPP userUPP);
NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr userRoutine);
void DisposeNavPreviewUPP(NavPreviewUPP userUPP);

inline constexpr OSType kNavGenericSignature = '****';

// The file types a get-file dialog offers: files of other types are not
// shown (folders always are). osTypeCount 0 offers every type.
struct NavTypeList {
    OSType componentSignature;
    short reserved;
    short osTypeCount;
    OSType osType[1];
};
using NavTypeListPtr = NavTypeList*;
using NavTypeListHandle = NavTypeListPtr*;

struct NavDialogCreationOptions {
    UInt16 version = 0;
    NavDialogOptionFlags optionFlags = 0;
    Point location{-1, -1};
    CFStringRef clientName = nullptr;
    CFStringRef windowTitle = nullptr;
    CFStringRef actionButtonLabel = nullptr;
    CFStringRef cancelButtonLabel = nullptr;
    // The proposed name of a put-file dialog.
    CFStringRef saveFileName = nullptr;
    CFStringRef message = nullptr;
    UInt32 preferenceKey = 0;
    // Where the dialog opens: an 'fsrf' descriptor of a folder (the file's
    // folder for a file, which kNavSelectDefaultLocation selects); null
    // descriptor for the policy's choice. Kept by the dialog as a copy.
    AEDesc defaultLocation{typeNull, nullptr};
};

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                   NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                   NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateChooseObjectDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                                     void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType,
                                OSType inFileCreator, NavEventUPP inEventProc, void* inClientData,
                                NavDialogRef* outDialog);

// Runs the dialog to its end: noErr once the user confirmed or cancelled
// (NavDialogGetUserAction tells which); a failure of the policy's answer
// otherwise (a chosen item that does not exist -43, a save folder that does
// not -120, an answer the dialog could not give -50).
OSStatus NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
WindowRef NavDialogGetWindow(NavDialogRef inDialog);
void NavDialogDispose(NavDialogRef inDialog);
OSStatus NavCustomControl(NavDialogRef inContext, NavCustomControlMessage inSelector, void* ioParms);

struct NavReplyRecord {
    UInt16 version = 0;
    Boolean validRecord = false;
    // Put file: a file of the chosen name is already there.
    Boolean replacing = false;
    Boolean isStationery = false;
    Boolean translationNeeded = false;
    // 'fsrf' descriptors of the items chosen, in the user's order; for a
    // put-file dialog, the folder to save into.
    AEDescList selection{typeNull, nullptr};
    CFStringRef saveFileName = nullptr;
};

// -128 after a cancel (validRecord false).
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
OSStatus NavDisposeReply(NavReplyRecord* inReply);
