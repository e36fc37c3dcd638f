// File dialogs run to their end inside NavDialogRun; the interaction policy
// stands for the user.
#include "carbon/navigation/NavDialogRecord.h"
#include "carbon/controls/Controls.h"
#include "carbon/events/EventQueue.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The dialog's own items, before the custom area's: the default button,
// the cancel button and the browser.
constexpr DialogItemIndex kOwnItems = 3;
// The custom area lies below the browser, in the dialog's coordinates.
constexpr Rect kCustomAreaOrigin{330, 12, 330, 12};
// Top, left, bottom, right: 560 wide and 440 high, which leaves 110 below the custom area's top at
// 330.
constexpr Rect kDialogBounds{80, 100, 520, 660};

std::string UTF8(CFStringRef text) {
    if (!text) return {};
    char buffer[4096];
    return CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

// The folder the dialog opens: the location itself, or a file's folder.
std::string PathOfLocation(const AEDesc& location) {
    if (location.descriptorType != typeFSRef) return {};
    FSRef ref;
    if (AEGetDescData(&location, &ref, sizeof ref) != noErr) return {};
    FSCatalogInfo info{};
    FSRef parent;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, &parent) != noErr) return {};
    return carbon_internal::NavPathOf((info.nodeFlags & kFSNodeIsDirectoryMask) ? ref : parent);
}

// Item numbers are positions plus one, so the order here fixes Choose as 1, Cancel as 2 and the
// browser as 3. The items and the window point back at the dialog, which therefore must stay at
// its address; the record that holds it cannot be copied.
void AddOwnItems(OpaqueDialogPtr& dialog) {
    const char* titles[kOwnItems] = {"Choose", "Cancel", ""};
    const DialogItemType kinds[kOwnItems] = {kButtonDialogItem, kButtonDialogItem, kUserDialogItem};
    for (int i = 0; i < kOwnItems; ++i) {
        DialogItemRecord item;
        item.kind = kinds[i];
        item.text = titles[i];
        item.owner = &dialog;
        dialog.items.push_back(item);
    }
    dialog.window.dialog = &dialog;
    dialog.window.bounds = kDialogBounds;
    dialog.defaultItem = 1;
    dialog.cancelItem = 2;
}

OSStatus NewDialog(FileDialogKind kind, const NavDialogCreationOptions* options, NavEventUPP eventProc,
                   NavObjectFilterUPP filterProc, void* clientData, NavDialogRef* outDialog) {
    if (!outDialog) return paramErr;
    NavDialogCreationOptions defaults;
    // Without options the flags are 0, not the 0xE4 that NavGetDefaultDialogCreationOptions gives,
    // so such a dialog accepts a single item.
    if (!options) options = &defaults;
    auto* d = new OpaqueNavDialogRef;
    d->kind = kind;
    d->flags = options->optionFlags;
    // Texts and location are turned into strings of the record's own here, so the options need not
    // outlive this call.
    d->title = UTF8(options->windowTitle);
    d->saveFileName = UTF8(options->saveFileName);
    d->defaultLocation = PathOfLocation(options->defaultLocation);
    d->eventProc = eventProc;
    d->filterProc = filterProc;
    d->clientData = clientData;
    AddOwnItems(d->dialog);
    *outDialog = d;
    return noErr;
}

void TakeTypes(NavDialogRef d, NavTypeListHandle typeList) {
    if (!typeList || !*typeList) return;
    Size size = GetHandleSize(reinterpret_cast<Handle>(typeList));
    if (size < Size(offsetof(NavTypeList, osType))) return;
    // The count in the list is held to what the handle has room for. The types start at byte 8, so
    // a 16-byte handle that claims 5 types gives (16 - 8) / 4 = 2; a negative count gives 0, which
    // offers every type.
    size_t room = (size_t(size) - offsetof(NavTypeList, osType)) / sizeof(OSType);
    size_t count = std::min(size_t(std::max<short>((**typeList).osTypeCount, 0)), room);
    d->types.resize(count);
    std::memcpy(d->types.data(), reinterpret_cast<const char*>(*typeList) + offsetof(NavTypeList, osType),
                count * sizeof(OSType));
}

// A fresh record for one callback: event data and user action start empty, and what a routine
// writes into it is lost unless the caller copies it back, as NavDialogRun does with customRect.
NavCBRec CallbackRecord(NavDialogRef d) {
    NavCBRec cb;
    cb.context = d;
    cb.window = &d->dialog.window;
    cb.customRect = d->customRect;
    return cb;
}

void Call(NavDialogRef d, NavEventCallbackMessage selector, NavCBRec& cb) {
    if (d->eventProc) d->eventProc(selector, &cb, d->clientData);
}

// The first check box of the custom area (0 when none).
DialogItemIndex CheckBoxItem(NavDialogRef d) {
    // The disable bit is masked off, so a disabled check box counts too. The first custom item has
    // index 3 and gives item number 4.
    for (size_t i = kOwnItems; i < d->dialog.items.size(); ++i)
        if ((d->dialog.items[i].kind & ~kItemDisableBit) == kCheckBoxDialogItem) return DialogItemIndex(i + 1);
    return 0;
}

carbon_internal::NavDialogPresenter sPresenter = nullptr;

// The events that waited while the dialog came up go to the program, as the
// system hands on what its own window does not take.
void DeliverWaitingEvents(NavDialogRef d) {
    // The queue is emptied before the first event is handed on. Were events delivered as they are
    // taken, a routine that posts a new event for each one it gets would keep the loop going for
    // ever.
    std::vector<EventRecord> waiting;
    EventRecord event;
    while (GetNextEvent(everyEvent, &event)) waiting.push_back(event);
    for (EventRecord& e : waiting) carbon_internal::NavPassEvent(d, e);
}

// A user's click on a custom item: a mouse-down at its centre.
void ClickItem(NavDialogRef d, DialogItemIndex item) {
    const Rect& box = d->dialog.items[size_t(item) - 1].bounds;
    const Rect& window = d->dialog.window.bounds;
    // Item bounds are local to the window, so the window's top left is added to get screen
    // coordinates. A box from (340, 20) to (358, 200) in a window at (80, 100) is clicked at 80 +
    // 349 = 429 down and 100 + 110 = 210 across.
    EventRecord e{mouseDown, 0, TickCount(),
                  Point{SInt16(window.top + (box.top + box.bottom) / 2), SInt16(window.left + (box.left + box.right) / 2)},
                  0};
    NavCBRec cb = CallbackRecord(d);
    // The event lives on this stack frame, so the routine must not keep the pointer after the
    // call. The item's value is not changed here; that is left to the routine.
    cb.eventData.event = &e;
    cb.eventData.itemHit = item;
    Call(d, kNavCBEvent, cb);
}

class Browser : public FileDialogBrowser {
public:
    explicit Browser(NavDialogRef dialog) : fDialog(dialog) {}
    std::vector<FileDialogItem> ItemsOf(const std::string& folder) override {
        return carbon_internal::NavItemsOf(fDialog, folder);
    }

private:
    NavDialogRef fDialog;
};

FileDialogRequest RequestOf(NavDialogRef d) {
    FileDialogRequest request;
    request.kind = d->kind;
    request.title = d->title;
    request.flags = d->flags;
    request.defaultLocation = d->defaultLocation;
    request.defaultName = d->saveFileName;
    request.fileType = d->fileType;
    // Item numbers start at 1, so 0 means no check box and the request keeps its defaults. Just
    // the first check box is described to whoever answers.
    if (DialogItemIndex box = CheckBoxItem(d)) {
        const DialogItemRecord& item = d->dialog.items[size_t(box) - 1];
        request.hasCheckBox = true;
        request.checkBoxTitle = carbon_internal::MacRomanToUTF8(item.text);
        request.checked = item.value != 0;
    }
    return request;
}

// Checks the whole answer before it writes, so one refused at its third path leaves chosen and
// userAction as they were.
OSStatus AcceptChoice(NavDialogRef d, const FileDialogAnswer& answer) {
    if (answer.chosen.empty()) return paramErr;
    if (answer.chosen.size() > 1 && !(d->flags & kNavAllowMultipleFiles)) return paramErr;
    for (const std::string& path : answer.chosen) {
        FSRef ref;
        Boolean isFolder = false;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isFolder) != noErr) return fnfErr;
        bool wantsFile = d->kind == FileDialogKind::kGetFile || d->kind == FileDialogKind::kChooseFile;
        if ((wantsFile && isFolder) || (d->kind == FileDialogKind::kChooseFolder && !isFolder)) return paramErr;
        // What the browser does not list cannot be chosen.
        std::string name = path.substr(path.rfind('/') + 1);
        // For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // is the name.
        if (!carbon_internal::NavOffers(d, ref, name)) return paramErr;
    }
    d->chosen = answer.chosen;
    d->userAction = d->kind == FileDialogKind::kGetFile ? kNavUserActionOpen : kNavUserActionChoose;
    return noErr;
}

OSStatus AcceptSave(NavDialogRef d, const FileDialogAnswer& answer) {
    FSRef folder;
    Boolean isFolder = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(answer.saveFolder.c_str()), &folder, &isFolder) != noErr ||
        !isFolder)
        return dirNFErr;
    if (answer.saveName.empty() || answer.saveName.find('/') != std::string::npos) return bdNamErr;
    std::string path = carbon_internal::NavPathOf(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += answer.saveName;
    FSRef existing;
    d->replacing = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &existing, nullptr) == noErr;
    d->saveFolder = carbon_internal::NavPathOf(folder);
    d->saveName = answer.saveName;
    d->userAction = kNavUserActionSaveAs;
    return noErr;
}

} // namespace

namespace carbon_internal {

void SetNavDialogPresenter(NavDialogPresenter presenter) { sPresenter = presenter; }

void NavPassEvent(NavDialogRef d, EventRecord& event) {
    NavCBRec cb = CallbackRecord(d);
    cb.eventData.event = &event;
    Call(d, kNavCBEvent, cb);
}

} // namespace carbon_internal

OpaqueNavDialogRef::~OpaqueNavDialogRef() { carbon_internal::ForgetControlTargets(&dialog); }

// A UPP is the plain function pointer here, so making one allocates nothing and disposing of one
// has nothing to free.
NavEventUPP NewNavEventUPP(NavEventProcPtr userRoutine) { return userRoutine; }
void DisposeNavEventUPP(NavEventUPP) {}
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr userRoutine) { return userRoutine; }
void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}
NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr userRoutine) { return userRoutine; }
void DisposeNavPreviewUPP(NavPreviewUPP) {}

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
    if (!outOptions) return paramErr;
    *outOptions = NavDialogCreationOptions{};
    outOptions->optionFlags = kNavDefaultNavDlogOptions;
    return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP, NavObjectFilterUPP inFilterProc,
                                void* inClientData, NavDialogRef* outDialog) {
    OSStatus status = NewDialog(FileDialogKind::kGetFile, inOptions, inEventProc, inFilterProc, inClientData, outDialog);
    if (status == noErr) TakeTypes(*outDialog, inTypeList);
    return status;
}

OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                   NavEventUPP inEventProc, NavPreviewUPP, NavObjectFilterUPP inFilterProc,
                                   void* inClientData, NavDialogRef* outDialog) {
    OSStatus status =
        NewDialog(FileDialogKind::kChooseFile, inOptions, inEventProc, inFilterProc, inClientData, outDialog);
    if (status == noErr) TakeTypes(*outDialog, inTypeList);
    return status;
}

OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog) {
    return NewDialog(FileDialogKind::kChooseFolder, inOptions, inEventProc, inFilterProc, inClientData, outDialog);
}

OSStatus NavCreateChooseObjectDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
                                     NavPreviewUPP, NavObjectFilterUPP inFilterProc, void* inClientData,
                                     NavDialogRef* outDialog) {
    return NewDialog(FileDialogKind::kChooseObject, inOptions, inEventProc, inFilterProc, inClientData, outDialog);
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType,
                                NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog) {
    OSStatus status = NewDialog(FileDialogKind::kPutFile, inOptions, inEventProc, nullptr, inClientData, outDialog);
    if (status == noErr) (*outDialog)->fileType = inFileType;
    return status;
}

OSStatus NavDialogRun(NavDialogRef d) {
    if (!d) return paramErr;
    // Cancel stands until an answer is accepted, so a routine that asks during the run does not
    // get the result of an earlier run.
    d->userAction = kNavUserActionCancel;
    d->chosen.clear();
    d->customRect = kCustomAreaOrigin;
    NavCBRec cb = CallbackRecord(d);
    Call(d, kNavCBCustomize, cb);
    // The routine sets the size in its own copy, so it has to be read back before the next record
    // is made.
    d->customRect = cb.customRect;
    cb = CallbackRecord(d);
    Call(d, kNavCBStart, cb);
    DeliverWaitingEvents(d);

    // Built after the callbacks and the waiting events, since the program's routine may add items
    // or change the check box while it handles them.
    FileDialogRequest request = RequestOf(d);
    FileDialogAnswer answer;
    // An answer that does not touch the box keeps its state, and no click follows.
    answer.checked = request.checked;
    Browser browser(d);
    OSStatus status = sPresenter ? sPresenter(d, request, answer)
                                 : CurrentInteractionPolicy().AnswerFileDialog(request, browser, answer);
    if (status == noErr) status = d->kind == FileDialogKind::kPutFile ? AcceptSave(d, answer) : AcceptChoice(d, answer);
    if (status != noErr) d->userAction = kNavUserActionCancel;
    // The observer gets the raw status, a cancel included, before the return turns that into
    // noErr.
    if (InteractionObserver* observer = CurrentInteractionObserver()) observer->FileDialogAnswered(request, status);
    // The click comes before the user action message, so the program's routine has heard of the
    // change by the time it handles the choice. If the box was on and the answer is on, no click
    // is sent.
    if (status == noErr && request.hasCheckBox && answer.checked != request.checked) ClickItem(d, CheckBoxItem(d));

    cb = CallbackRecord(d);
    // This message and Terminate go out after a cancel or a failure too, then with the action
    // still Cancel, so the program can do its clean-up on Terminate.
    cb.userAction = d->userAction;
    Call(d, kNavCBUserAction, cb);
    cb = CallbackRecord(d);
    Call(d, kNavCBTerminate, cb);
    return status == userCanceledErr ? noErr : status;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog) {
    return inDialog ? inDialog->userAction : kNavUserActionNone;
}

WindowRef NavDialogGetWindow(NavDialogRef inDialog) { return inDialog ? &inDialog->dialog.window : nullptr; }

void NavDialogDispose(NavDialogRef inDialog) { delete inDialog; }

OSStatus NavCustomControl(NavDialogRef d, NavCustomControlMessage inSelector, void* ioParms) {
    if (!d || !ioParms) return paramErr;
    switch (inSelector) {
    case kNavCtlAddControlList: {
        std::vector<DialogItemRecord> items;
        // The list is read into a separate vector first, so a bad one adds nothing to the dialog.
        if (!carbon_internal::ReadDialogItemList(static_cast<Handle>(ioParms), items)) return paramErr;
        for (DialogItemRecord& item : items) {
            item.owner = &d->dialog;
            // Bounds in the list are relative to the custom area and are moved into the dialog's
            // coordinates: an item at top 10, left 8 lands at 340, 20 when the area starts at 330,
            // 12.
            item.bounds.top = SInt16(item.bounds.top + d->customRect.top);
            item.bounds.bottom = SInt16(item.bounds.bottom + d->customRect.top);
            item.bounds.left = SInt16(item.bounds.left + d->customRect.left);
            item.bounds.right = SInt16(item.bounds.right + d->customRect.left);
            if ((item.kind & ~kItemDisableBit) == kCheckBoxDialogItem) item.maximum = 1;
            d->dialog.items.push_back(item);
        }
        return noErr;
    }
    // The answer 3 is added to the program's own item numbers: its item 1 is dialog item 4.
    case kNavCtlGetFirstControlID:
        *static_cast<UInt16*>(ioParms) = kOwnItems;
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus NavDialogGetReply(NavDialogRef d, NavReplyRecord* outReply) {
    if (!d || !outReply) return paramErr;
    *outReply = NavReplyRecord{};
    if (d->userAction == kNavUserActionCancel || d->userAction == kNavUserActionNone) return userCanceledErr;
    OSStatus status = AECreateList(nullptr, 0, false, &outReply->selection);
    if (status != noErr) return status;
    std::vector<std::string> items = d->kind == FileDialogKind::kPutFile ? std::vector<std::string>{d->saveFolder}
                                                                          : d->chosen;
    for (const std::string& path : items) {
        FSRef ref;
        // Paths are resolved again now, so an item removed since the run makes the whole reply
        // fail.
        status = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
        if (status == noErr) {
            AEDesc item{typeNull, nullptr};
            status = AECreateDesc(typeFSRef, &ref, sizeof ref, &item);
            // Index 0 appends, which keeps the user's order. The list takes a copy, so the local
            // descriptor is disposed of whether or not this succeeds.
            if (status == noErr) status = AEPutDesc(&outReply->selection, 0, &item);
            AEDisposeDesc(&item);
        }
        if (status != noErr) {
            NavDisposeReply(outReply);
            return status;
        }
    }
    if (d->kind == FileDialogKind::kPutFile)
        outReply->saveFileName = CFStringCreateWithCString(nullptr, d->saveName.c_str(), kCFStringEncodingUTF8);
    outReply->replacing = d->replacing;
    outReply->validRecord = true;
    return noErr;
}

OSStatus NavDisposeReply(NavReplyRecord* inReply) {
    if (!inReply) return paramErr;
    AEDisposeDesc(&inReply->selection);
    // CFRelease must not be given null, and clearing the field afterwards keeps a second dispose
    // from releasing the string twice.
    if (inReply->saveFileName) CFRelease(inReply->saveFileName);
    inReply->saveFileName = nullptr;
    inReply->validRecord = false;
    return noErr;
}
