/*
 * Connects the application to the Carbon scrap: it puts and gets flavours, shows the contents in
 * an optional window, and answers get-data and set-data Apple events. Reads run through
 * GetGlobalScrap and writes through PutGlobalScrap, with GetData and PutData on top of them.
 * PutData also sets fPrivateChanged, which Suspend and Resume consult to decide whether a
 * conversion is due. UpdateDisplay rebuilds the view from the scrap, but only while fShown is set.
 * Handles from GetData belong to the caller, and those given to PutData stay with the caller.
 */
#include "src/framework/clipboard/CClipboard.h"

#include "appleevents/AEDataModel.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/scrap/Scrap.h"
#include "corefoundation/CFString.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CWatchDesc.h"
#include "src/framework/text/CEditText.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"
#include "text/TextEncodings.h"

#include <vector>

CClipboard* gClipboard = nullptr;

// The order counts: AppendWantedType answers with the first type that can be coerced, so text is
// tried before a picture. UpdateDisplay keeps its own order, picture first.
const ResType CClipboard::sDefaultTypes[3] = {'TEXT', 'styl', 'PICT'};

namespace {

constexpr short kTextLineWidth = 1000;
constexpr short kTextInset = 2;

// Keeps a handle locked for a call and puts its state back.
class StHandleLocked {
public:
    // Saving the state, rather than just unlocking at the end, keeps a handle locked if it was
    // locked on entry. A null handle is accepted and left alone.
    explicit StHandleLocked(Handle h) : fHandle(h), fState(h ? HGetState(h) : 0) {
        if (fHandle) HLock(fHandle);
    }
    ~StHandleLocked() {
        if (fHandle) HSetState(fHandle, fState);
    }
    StHandleLocked(const StHandleLocked&) = delete;
    StHandleLocked& operator=(const StHandleLocked&) = delete;

private:
    Handle fHandle;
    SInt8 fState;
};

// Disposes of a handle when the scope ends, unless it was given away.
class StOwnedHandle {
public:
    explicit StOwnedHandle(Handle h) : fHandle(h) {}
    ~StOwnedHandle() {
        if (fHandle) DisposeHandle(fHandle);
    }
    StOwnedHandle(const StOwnedHandle&) = delete;
    StOwnedHandle& operator=(const StOwnedHandle&) = delete;
    Handle Get() const { return fHandle; }
    Handle Release() {
        Handle h = fHandle;
        fHandle = nullptr;
        return h;
    }

private:
    Handle fHandle;
};

// A descriptor that is not a list becomes a list of one.
void MakeList(AEDesc* desc) {
    if (desc->descriptorType == typeAEList) return;
    AEDesc list;
    CAppleEventObject::CreateList(&list);
    CWatchDesc watchList(list);
    CAppleEventObject::AppendDesc(&list, desc);
    // The original is disposed of before desc is overwritten, or nothing would refer to its data
    // any more.
    AEDisposeDesc(desc);
    *desc = list;
    // The assignment copied only the descriptor record, so list and desc name the same data. Keep
    // leaves that data to desc once the list is complete.
    watchList.Keep();
}

// The descriptor of the handle's data, of the type.
void HandleToDesc(ResType type, Handle data, AEDesc* desc) {
    StHandleLocked locked(data);
    CAppleEventObject::CreateDesc(type, *data, GetHandleSize(data), desc);
}

ScrapRef CurrentScrap() {
    ScrapRef scrap = nullptr;
    // The reference is fetched anew for each use, because clearing the scrap makes earlier
    // references invalid.
    FailOSErr(GetCurrentScrap(&scrap));
    return scrap;
}

} // namespace

// --- Construction

CClipboard::CClipboard(bool makeWindow) : CDirector(nullptr), CAppleEventObject(false) {
    IClipboardX(nullptr, makeWindow);
}

// The window's views go with the window, which the director deletes.
CClipboard::~CClipboard() {
    fClipView = nullptr;
    fScrollPane = nullptr;
    if (gClipboard == this) gClipboard = nullptr;
}

// Without an application given, the clipboard serves the running one.
void CClipboard::IClipboardX(CDirectorOwner* application, bool makeWindow) {
    if (!application) application = gApplication;
    IDirector(application);
    if (makeWindow) MakeWindow();
}

void CClipboard::MakeWindow() {
    auto* window = new CWindow(kWindowID, false, this);
    SetWindow(window);
    fScrollPane = new CScrollPane;
    fScrollPane->IScrollPane(window, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, true, true, true);
    fScrollPane->FitToEnclFrame(true, true);
}

// --- The window

void CClipboard::Toggle() {
    if (!fWindow) return;
    fWindow->Select();
    // Must be set before UpdateDisplay, which returns at once while it is false. Calling Toggle
    // again does not hide the window; it selects it and rebuilds the view.
    fShown = true;
    UpdateDisplay();
}

void CClipboard::UpdateDisplay() {
    if (!fShown || !fScrollPane) return;
    // The old view goes first, so a scrap with neither a picture nor text leaves the scroll pane
    // empty instead of showing stale contents.
    RemoveClipView();
    Handle data = nullptr;
    ResType type = 'PICT';
    if (!GetData(type, &data)) {
        type = 'TEXT';
        if (!GetData(type, &data)) return;
    }
    // MakeClipView takes over the handle, whether or not it returns a view.
    fClipView = MakeClipView(type, data);
    if (!fClipView) return;
    fScrollPane->InstallPanorama(fClipView);
    fClipView->Refresh();
}

void CClipboard::RemoveClipView() {
    if (!fClipView) return;
    CPanorama* view = fClipView;
    fClipView = nullptr;
    // Refresh needs a living view, so it comes before the delete.
    view->Refresh();
    delete view;
}

CPanorama* CClipboard::MakeClipView(ResType type, Handle data) {
    if (type == 'PICT') return MakePictureView(data);
    if (type == 'TEXT') return MakeTextView(data);
    if (data) DisposeHandle(data);
    return nullptr;
}

// The picture pane owns the picture from SetMacPicture on.
CPanorama* CClipboard::MakePictureView(Handle data) {
    auto* picture = new CPicture;
    try {
        picture->IPicture(fScrollPane, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
        picture->FitToEnclosure(true, true);
        picture->SetMacPicture(reinterpret_cast<PicHandle>(data));
    } catch (const LException&) {
        // Asked before the delete: if the pane already holds the picture, deleting the pane frees
        // it; otherwise the handle is still ours to dispose of. Either way it is freed once.
        bool owned = picture->GetMacPicture() != nullptr;
        delete picture;
        if (!owned && data) DisposeHandle(data);
        return nullptr;
    }
    return picture;
}

CPanorama* CClipboard::MakeTextView(Handle data) {
    // The handle is disposed of on every way out, success included, so the text pane must not go
    // on using it after SetTextHandle.
    StOwnedHandle copied(data);
    auto* text = new CEditText;
    try {
        text->IEditText(fScrollPane, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, kTextLineWidth);
        text->Specify(false, false, false);
        text->FitToEnclosure(true, true);
        const Rect inset{kTextInset, kTextInset, -kTextInset, -kTextInset};
        text->ChangeSize(&inset, false);
        text->SetTextHandle(data);
    } catch (const LException&) {
        delete text;
        return nullptr;
    }
    return text;
}

// --- The director

void CClipboard::Suspend() {
    // Status 1 means data was put since the last conversion. ScrapConverted clears that, so Resume
    // finds status 2 unless something is put in the meantime.
    if (Status() == 1) {
        ConvertPrivate();
        ScrapConverted();
    }
    if (fShown && fWindow) fWindow->HideSuspend();
    CDirector::Suspend();
}

void CClipboard::Resume() {
    // With status 1 the conversion and the new display are both skipped, and the pending private
    // change stays marked for the next Suspend.
    if (fShown && Status() == 2) {
        ConvertGlobal();
        ScrapConverted();
        UpdateDisplay();
    }
    if (fShown && fWindow) fWindow->ShowResume();
    CDirector::Resume();
}

bool CClipboard::Close(bool) {
    if (!fShown) return true;
    // Suspend has put the window away with HideSuspend, so ShowResume undoes that before CloseWind
    // hides the window for good.
    if (gInBackground && fWindow) fWindow->ShowResume();
    CloseWind(fWindow);
    return true;
}

void CClipboard::CloseWind(CWindow* window) {
    if (window && window == fWindow) window->Hide();
    // The window is hidden, not deleted, so Toggle can bring it back; until then UpdateDisplay
    // does no work.
    fShown = false;
    Deactivate();
}

// --- The scrap

void CClipboard::PutGlobalScrap(ResType type, Handle data) {
    StHandleLocked locked(data);
    StAllocCanFail canFail;
    Size size = data ? GetHandleSize(data) : 0;
    FailOSErr(PutScrapFlavor(CurrentScrap(), type, kScrapFlavorMaskNone, size, data ? *data : nullptr));
}

bool CClipboard::GetGlobalScrap(ResType type, Handle data) {
    ScrapRef scrap = CurrentScrap();
    Size size = 0;
    OSStatus status = GetScrapFlavorSize(scrap, type, &size);
    // Set on each call as a side result for DataSize; it is 0 when the flavour is missing or the
    // size cannot be read. Only a missing flavour returns false, other errors are raised.
    fDataSize = status == noErr ? long(size) : 0;
    if (status == scrapFlavorNotFoundErr) return false;
    FailOSErr(status);
    if (!data) return true;
    // The resize comes before the lock, since a locked handle may be unable to grow.
    SetHandleSize(data, size);
    FailMemError();
    StHandleLocked locked(data);
    FailOSErr(GetScrapFlavorData(scrap, type, &size, *data));
    return true;
}

bool CClipboard::GetData(ResType type, Handle* data) {
    *data = nullptr;
    // Owned until the read has succeeded, so a missing flavour or a raised error frees the handle
    // and leaves the caller's pointer null.
    StOwnedHandle found(FailNIL(NewHandle(0)));
    if (!GetGlobalScrap(type, found.Get())) return false;
    *data = found.Release();
    return true;
}

long CClipboard::DataSize(ResType type) {
    return GetGlobalScrap(type, nullptr) ? fDataSize : 0;
}

void CClipboard::PutData(ResType type, Handle data) {
    PutGlobalScrap(type, data);
    PrivateChanged();
}

// 'utxt' holds the characters as UTF-16 in the host's byte order.
void CClipboard::PutString(const TCFString& text) {
    CFStringRef string = text.StringRef();
    CFIndex length = CFStringGetLength(string);
    StOwnedHandle units(NewHandle(Size(length) * Size(sizeof(UniChar))));
    if (!units.Get()) Fail(kNilObjectErr);
    CFStringGetCharacters(string, CFRangeMake(0, length), reinterpret_cast<UniChar*>(*units.Get()));
    // The scrap is not cleared first, so flavours put earlier stay beside these until EmptyScrap
    // is called.
    PutData('utxt', units.Get());

    // Five characters give 11 bytes; the extra one keeps the buffer from being empty when the
    // string is.
    std::vector<UInt8> bytes(size_t(length) * sizeof(UniChar) + 1);
    ByteCount used = 0;
    TextEncoding encoding = 0;
    OSStatus status = GetTextAndEncodingFromCFString(string, bytes.data(), bytes.size(), &used, &encoding);
    // 'TEXT' carries no encoding of its own, so it is added only if the characters fit the system
    // encoding. Otherwise the scrap gets 'utxt' alone.
    if (status != noErr || encoding != CFStringGetSystemEncoding()) return;
    Handle made = nullptr;
    FailOSErr(PtrToHand(bytes.data(), &made, long(used)));
    StOwnedHandle roman(made);
    PutData('TEXT', roman.Get());
}

void CClipboard::EmptyGlobalScrap() {
    FailOSErr(ClearCurrentScrap());
}

void CClipboard::EmptyScrap() {
    FailOSErr(ClearCurrentScrap());
}

short CClipboard::Status() {
    return fPrivateChanged ? 1 : 2;
}

void CClipboard::ScrapConverted() {
    fPrivateChanged = false;
}

void CClipboard::PrivateChanged() {
    fPrivateChanged = true;
    UpdateDisplay();
}

std::span<const ResType> CClipboard::GetSupportedTypes() {
    return sDefaultTypes;
}

// --- Scripting

CAppleEventObject* CClipboard::GetContainer() {
    return gApplication;
}

void CClipboard::AccessObject(DescType, const AEDesc*, DescType, DescType, const AEDesc*, AEDesc*, long) {
    // The clipboard has no elements, so any request for one is refused.
    Fail(errAENotAnElement);
}

void CClipboard::MakeSelfDescriptor(DescType* form, AEDesc* keyData) {
    *form = formPropertyID;
    CreateLongDesc(typeType, long(kClassID), keyData);
}

bool CClipboard::GetWantedTypes(CAppleEvent* event, AEDesc* wanted) {
    if (!event->GetOptionalParamDesc(keyAERequestedType, typeWildCard, wanted)) return false;
    if (wanted->descriptorType != typeAEList && wanted->descriptorType != typeType) Fail(errAEWrongDataType);
    // A single type becomes a list of one, so DoGetDataEvent needs just one loop.
    MakeList(wanted);
    return true;
}

void CClipboard::DoGetDataEvent(CAppleEvent* event, AEDesc* reply) {
    event->FailMoreRequiredParams();
    AEDesc wanted;
    AEInitializeDesc(&wanted);
    CWatchDesc watchWanted(wanted);
    bool picking = GetWantedTypes(event, &wanted);
    FailOSErr(LoadScrap());
    CreateList(reply);
    if (!picking) {
        AppendAllTypes(reply);
        return;
    }
    long count = 0;
    CountItems(&wanted, &count);
    for (long i = 1; i <= count; ++i) {
        DescType type = 0;
        long size = 0;
        AEDesc item;
        AEInitializeDesc(&item);
        CWatchDesc watchItem(item);
        GetNthDesc(&wanted, i, typeWildCard, &item);
        ExtractFromAEDesc(item, typeType, &type, sizeof type, size);
        AppendWantedType(type, reply);
    }
    long answered = 0;
    CountItems(reply, &answered);
    // Types that cannot be supplied are skipped silently; it is an error only if none could be.
    // Asking for two types with one available gives a list of one, so reply positions need not
    // match the request. Without requested types, an empty list is a valid answer.
    if (answered == 0) Fail(errAECantSupplyType);
}

void CClipboard::AppendAllTypes(AEDesc* reply) {
    for (ResType type : GetSupportedTypes()) {
        Handle found = nullptr;
        if (!GetData(type, &found)) continue;
        StOwnedHandle data(found);
        AEDesc item;
        AEInitializeDesc(&item);
        CWatchDesc watchItem(item);
        HandleToDesc(type, data.Get(), &item);
        AppendDesc(reply, &item);
    }
}

// The first supported type on the scrap whose data takes the wanted type.
void CClipboard::AppendWantedType(DescType wanted, AEDesc* reply) {
    for (ResType type : GetSupportedTypes()) {
        Handle found = nullptr;
        if (!GetData(type, &found)) continue;
        StOwnedHandle data(found);
        AEDesc held, coerced;
        AEInitializeDesc(&held);
        AEInitializeDesc(&coerced);
        CWatchDesc watchHeld(held);
        CWatchDesc watchCoerced(coerced);
        HandleToDesc(type, data.Get(), &held);
        // A failed coercion moves on to the next supported type; if none works, the reply gains
        // nothing.
        if (AECoerceDesc(&held, wanted, &coerced) != noErr) continue;
        AppendDesc(reply, &coerced);
        return;
    }
}

void CClipboard::DoSetDataEvent(CAppleEvent* event, AEDesc*) {
    AEDesc items;
    AEInitializeDesc(&items);
    CWatchDesc watchItems(items);
    event->GetRequiredParamDesc(keyAEData, typeWildCard, &items);
    event->FailMoreRequiredParams();
    MakeList(&items);
    FailOSErr(LoadScrap());
    // The scrap is emptied only after the parameters have been read and checked, so a malformed
    // event leaves the old contents in place.
    EmptyGlobalScrap();
    long count = 0;
    CountItems(&items, &count);
    for (long i = 1; i <= count; ++i) {
        AEDesc item;
        AEInitializeDesc(&item);
        CWatchDesc watchItem(item);
        GetNthDesc(&items, i, typeWildCard, &item);
        PutCoercions(&item);
    }
    FailOSErr(UnloadScrap());
    UpdateDisplay();
}

void CClipboard::PutCoercions(const AEDesc* item) {
    for (ResType type : GetSupportedTypes()) {
        AEDesc coerced;
        AEInitializeDesc(&coerced);
        CWatchDesc watchCoerced(coerced);
        if (AECoerceDesc(item, type, &coerced) != noErr) continue;
        Size size = AEGetDescDataSize(&coerced);
        StOwnedHandle data(FailNIL(NewHandle(size)));
        // An empty result has no bytes to copy, but its flavour is still put, with size 0.
        if (size > 0) FailOSErr(AEGetDescData(&coerced, *data.Get(), size));
        // This bypasses PutData, so fPrivateChanged stays as it was and the display is rebuilt
        // once, at the end of DoSetDataEvent, not for each flavour.
        PutGlobalScrap(type, data.Get());
    }
}
