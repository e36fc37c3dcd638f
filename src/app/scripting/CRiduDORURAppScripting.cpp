// CRiduDORURApp: the application's side of the scripting suite. The events
// that work on the disc go on to the document's disc object (CDiscAE).
#include "src/app/CRiduDORURApp.h"
#include "src/foundation/system/CPreferences.h"

#include "appleevents/AERegistry.h"
#include "base/MacErrors.h"
#include "carbon/windows/MacWindows.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/document/StAcquireDeviceWithMessage.h"
#include "src/video/vcd/UMPEGExtractor.h"
#include "src/app/scripting/CCameraImportAE.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/app/scripting/KavorSuite.h"
#include "src/app/scripting/UConvertEvent.h"
#include "src/app/scripting/UExtractDVEvent.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CProperty.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "src/framework/scripting/CWatchDesc.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/framework/core/CError.h"
#include "src/ui/recordersettings/CRecorderMenu.h"
#include "src/network/client/CSizzlevoireRecorder.h"
#include "carbon/menus/Menus.h"
#include "src/ui/compare/CCompareDirector.h"
#include "src/ui/progress/CProgressDLOG.h"
#include "src/ui/label/UDiscLabel.h"
#include "src/ui/tattoo/DiscTattooPicture.h"
#include "src/ui/tattoo/UDiscTattoo.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr OSErr kBusyErr = -11004;
// The event needs the document and there is none; the disc element asked
// for without one; no document could be made for a new disc.
constexpr OSErr kNoDocumentErr = -10008;
constexpr OSErr kNoDiscErr = -10007;
constexpr OSErr kNoNewDocumentErr = -10004;
constexpr AEEventID kDisplayConfigurationChanged = 'cnfg';
constexpr AEKeyword kServerModeParam = 'srVR';
constexpr long kEjectCommand = 25036;
constexpr OSErr kNoRecorderErr = CDiscAE::kNoRecorderErr;
// The menu commands do nothing without a recorder; a script is told why.
constexpr const char* kNoRecorderText = "There is no recorder. Connect a recorder, then choose Scan.";
constexpr const char* kNoTrayText = "The recorder has no tray that the program can close.";
constexpr long kScriptCloseTrayCommand = 25074;
constexpr long kPreferencesCommand = 25035;
// The compare event's two items, and the rows of a false answer in the
// reply, one line each.
constexpr AEKeyword kCompareOriginalParam = 'Cmpo';
constexpr AEKeyword kCompareCopyParam = 'Cmpc';
constexpr AEKeyword kCompareRowsParam = 'Mism';
constexpr AEKeyword kLabelNameParam = 'Labn', kLabelFolderParam = 'Lfol', kInvertLabelParam = 'Linv';
constexpr OSErr kNoSuchLabelErr = -43;

// The disc object's class as an element of the application.
constexpr DescType kDiscElement = CDiscAE::kDiscClass;

// Application properties of the suite.
constexpr DescType kInteractionProperty = 'AUia';
constexpr DescType kBusyProperty = 'Busy';
constexpr DescType kDiscProperty = 'cDsc';
constexpr DescType kMediaInfoProperty = 'mInf';
constexpr DescType kSimulationProperty = 'simM';
constexpr DescType kServerModeProperty = 'srvM';
constexpr DescType kSharingProperty = 'shaR';
constexpr DescType kRecordersProperty = 'rcLs';
constexpr DescType kRecorderProperty = 'rcNm';
constexpr DescType kInteractionAllowed = 'AUi1';
constexpr DescType kInteractionRefused = 'AUi2';

// The disc kinds of the create-element event and the disc type of each.
struct DiscKind {
    DescType kind;
    short discType;
};
constexpr DiscKind kDiscKinds[] = {{'dMVo', 1},  {'dI96', 2},  {'dMIH', 3},  {'dDId', 4},  {'dGXA', 5},
                                   {'dCDA', 6},  {'dCDi', 7},  {'dCD+', 10}, {'dSCS', 11}, {'dMFF', 13},
                                   {'dUDF', 14}, {'dCPY', 15}, {'dMP3', 16}, {'dVCD', 18}};

short DiscTypeOfKind(DescType kind) {
    for (const DiscKind& entry : kDiscKinds)
        if (entry.kind == kind) return entry.discType;
    return 0;
}

CDiscAE* DocumentDisc(OSErr withoutDocument) {
    if (!gDoc || !gDoc->GetDiscAE()) Fail(withoutDocument);
    return gDoc->GetDiscAE();
}

// The opening-documents flag for the time of one event.
class StOpeningDocuments {
public:
    explicit StOpeningDocuments(CRiduDORURApp& application)
        : fApplication(application), fWas(application.IsOpeningDocuments()) {
        application.SetOpeningDocuments(true);
    }
    ~StOpeningDocuments() { fApplication.SetOpeningDocuments(fWas); }
    StOpeningDocuments(const StOpeningDocuments&) = delete;
    StOpeningDocuments& operator=(const StOpeningDocuments&) = delete;

private:
    CRiduDORURApp& fApplication;
    bool fWas;
};

void ExpandCollapsedMainWindow() {
    if (!gDoc || !gDoc->GetWindow()) return;
    WindowRef window = gDoc->GetWindow()->GetMacWindow();
    if (window && IsWindowCollapsed(window)) CollapseWindow(window, false);
}

void FailWithoutRecorder() {
    if (!gRecorder) LException::Throw(kNoRecorderErr, TCFString(kNoRecorderText));
}

// The menu item is off where the mode cannot change; a script is told why
// nothing changed.
void CheckSimulationModeForScript(bool on) {
    if (gDoc && gDoc->IsWriting()) Fail(kBusyErr);
    FailWithoutRecorder();
    if (on && !gRecorder->HasSimulationMode())
        LException::Throw(paramErr, TCFString("The recorder cannot simulate writing: it writes for real or not at all."));
}

} // namespace

// --- Events

void CRiduDORURApp::DoAppleEvent(CAppleEvent* event, AEDesc* result) {
    AEEventClass eventClass = event->GetEventClass();
    AEEventID eventID = event->GetEventID();
    if (eventClass == kKavorSuiteClass) {
        switch (eventID) {
        case 'KFWc':
        case 'Dcng':
        case 'Dgdl':
            SetHotPlugPending();
            return;
        case CCameraImportAE::kImportEvent:
            return CCameraImportAE::ImportTape(event);
        case 'Ejct':
            FailWithoutRecorder();
            return DoCommand(kEjectCommand);
        case 'Tray':
            FailWithoutRecorder();
            if (!gRecorder->HasTray()) LException::Throw(kSilentErr, TCFString(kNoTrayText));
            return DoCommand(kScriptCloseTrayCommand);
        case 'CmpF':
            return DoCompareEvent(event, result);
        case 'Cnvt':
            return UConvertEvent::Handle(event, result);
        case 'XMpg':
            return DoExtractMPEGEvent(event);
        case UExtractDVEvent::kEventID:
            return UExtractDVEvent::Handle(event);
        case 'TEnc':
            return DoTestEncodingEvent(event);
        case 'Tatt':
            FailWithoutRecorder();
            return DoTattooEvent(event);
        case 'Labl':
            return DoLabelsEvent(event, result);
        case 'mntI': {
            FSRef image{};
            event->GetRequiredParamPtr(keyDirectObject, typeFSRef, sizeof image, &image);
            event->FailMoreRequiredParams();
            TFSSpec spec(image);
            return MountImageFile(&spec);
        }
        case 'RDsc':
        case 'EndB':
        case 'addD':
        case 'wrIt': {
            CDiscAE* disc = DocumentDisc(kNoDocumentErr);
            FailEventIfBusy(event);
            return disc->DoAppleEvent(event, result);
        }
        case 'addS': {
            if (!gDoc) CreateDocument();
            CDiscAE* disc = DocumentDisc(kNoDocumentErr);
            FailEventIfBusy(event);
            if (gDoc->IsWriting()) Fail(kBusyErr);
            return disc->DoAddEventGyre(event, result);
        }
        case 'aTrk':
            DocumentDisc(kNoDocumentErr);
            return;
        case kCancelEvent:
            event->FailMoreRequiredParams();
            return CancelForScript();
        default:
            break;
        }
    } else if (eventClass == kCoreEventClass) {
        switch (eventID) {
        case kDisplayConfigurationChanged:
            DisplayChanged();
            return;
        case kAEQuitApplication:
            // A write is not ended by ending the sheet it shows.
            if (gDoc && gDoc->IsWriting()) Fail(kBusyErr);
            break;
        case kAEOpenApplication:
        case kAEOpenDocuments: {
            ExpandCollapsedMainWindow();
            Boolean serverMode = false;
            if (event->GetOptionalParamPtr(kServerModeParam, typeBoolean, sizeof serverMode, &serverMode))
                SetServerMode(serverMode != 0);
            break;
        }
        default:
            break;
        }
    }
    CApplication::DoAppleEvent(event, result);
}

// A script cannot press the cancel button of what runs, nor answer the
// question whether to stop: the front modal dialog or sheet (a wait for a
// disc, above all) ends as cancelled; otherwise a running write or image
// save stops.
void CRiduDORURApp::CancelForScript() {
    CWindow* top = gDesktop ? gDesktop->GetTopSheetWindow() : nullptr;
    if (!top && gDesktop) top = gDesktop->GetTopWindow();
    if (top && (top->IsModal() || top->IsSheet()) && top->GetDirector()) {
        top->GetDirector()->DoCommand(kCancelCommand);
        return;
    }
    // A progress window that leaves the menus in place (an extraction) is
    // stopped with its own button.
    if (auto* progress = top ? dynamic_cast<CProgressDLOG*>(top->GetDirector()) : nullptr) {
        progress->DoCommand(CProgressDLOG::kStopCommand);
        return;
    }
    for (long index = 1; CDocument* document = NthDocument(index); ++index) {
        auto* disc = dynamic_cast<CRiduDORURDoc*>(document);
        if (!disc || !disc->IsWriting()) continue;
        disc->CancelWithoutAsking();
        return;
    }
    LException::Throw(errAEEventNotHandled,
                      TCFString("There is nothing to cancel: no write, image save or wait for a disc is under way."));
}

void CRiduDORURApp::FailEventIfBusy(CAppleEvent* event) {
    if (event->GetEventClass() == kAECoreSuite && event->GetEventID() == kAEGetData) return;
    if (!CanHandleEvent()) Fail(kBusyErr);
}

void CRiduDORURApp::DoOpenOrPrintDocEvent(CAppleEvent* event) {
    StOpeningDocuments opening(*this);
    if (event->GetEventID() == kAEPrintDocuments) return;
    if (!gDoc) CreateDocument();
    if (!gDoc) Fail(kNoDocumentErr);
    std::unique_ptr<CArray> files(event->ExtractFromDescList(keyDirectObject, typeFSRef, sizeof(FSRef)));
    event->FailMoreRequiredParams();
    std::vector<TFSSpec> list;
    for (long item = 1; item <= files->GetNumItems(); ++item) {
        FSRef file;
        files->GetArrayItem(&file, item);
        list.emplace_back(file);
    }
    gDoc->OpenFiles(list);
    gDoc->DoneOpening();
}

void CRiduDORURApp::DoReopenApplicationEvent(CAppleEvent*) {
    if (GetServerMode()) SetServerMode(false);
    WindowRef front = FrontWindow();
    if (front && IsWindowCollapsed(front)) CollapseWindow(front, false);
}

void CRiduDORURApp::DoShowPreferencesEvent(CAppleEvent*) {
    DoCommand(kPreferencesCommand);
}

// The answer is whether the two are identical; the rows of the differences
// go with a false one, so that a script can say what differs. An error that
// ended the comparison fails the event: a comparison that could not be made
// is no answer either way, and nor is one that was cancelled.
void CRiduDORURApp::DoCompareEvent(CAppleEvent* event, AEDesc* result) {
    FSRef original{}, copy{};
    event->GetRequiredParamPtr(kCompareOriginalParam, typeFSRef, sizeof original, &original);
    event->GetRequiredParamPtr(kCompareCopyParam, typeFSRef, sizeof copy, &copy);
    event->FailMoreRequiredParams();
    CCompareDirector::tModalOutcome outcome;
    const bool identical = CCompareDirector::RunCompareDialogModally(TFSSpec(original), TFSSpec(copy), &outcome);
    if (outcome.error != 0) Fail(outcome.error);
    const Boolean answer = identical;
    FailOSErr(AECreateDesc(typeBoolean, &answer, sizeof answer, result));
    AppleEvent* reply = event->GetReply();
    if (identical || !reply || reply->descriptorType == typeNull || outcome.rows.IsEmpty()) return;
    std::string rows(size_t(outcome.rows.Length()) * 4 + 1, '\0');
    outcome.rows.UTF8(long(rows.size()) - 1, rows.data());
    rows.resize(std::strlen(rows.c_str()));
    FailOSErr(AEPutParamPtr(reply, kCompareRowsParam, typeUTF8Text, rows.data(), Size(rows.size())));
}

// The track's MPEG data into the file, under a progress indicator that a
// cancel of the script stops.
void CRiduDORURApp::DoExtractMPEGEvent(CAppleEvent* event) {
    FailWithoutRecorder();
    if (gDoc && gDoc->IsWriting()) Fail(kBusyErr);
    SInt32 track = 0;
    event->GetRequiredParamPtr('Trak', typeSInt32, sizeof track, &track);
    AEDesc into;
    AEInitializeDesc(&into);
    CWatchDesc watch(&into);
    event->GetRequiredParamDesc(keyAEFile, typeWildCard, &into);
    event->FailMoreRequiredParams();
    TFSSpec target;
    if (!CAppleEventObject::GetDescTFSSpec(&into, target)) Fail(paramErr);
    // Raw sectors are read with the drive to the program alone.
    std::optional<StAcquireDevice> held;
    try {
        held.emplace(gRecorder->GetDeviceRef(), true);
    } catch (const LException&) {
        if (gError) gError->PostAlert(StAcquireDeviceWithMessage::kMessageList, StAcquireDeviceWithMessage::kMessageItem);
        Fail(kSilentErr);
    }
    CProgressIndicator progress;
    UMPEGExtractor::ExtractRecorderTrack(short(track), target, &progress);
}

void CRiduDORURApp::DoTestEncodingEvent(CAppleEvent* event) {
    event->FailMoreRequiredParams();
    if (!gDoc) Fail(kNoDocumentErr);
    if (gDoc->IsWriting()) Fail(kBusyErr);
    auto* disc = dynamic_cast<CVideoDisc*>(gDoc->GetDisc());
    if (!disc)
        LException::Throw(paramErr, TCFString("Only the items of a video disc are encoded: the disc is of another kind."));
    disc->TestEncoding();
}

// A disc kind of the suite switches the one document's disc; the framework
// makes what else may be asked for.
void CRiduDORURApp::DoCreateElementEvent(CAppleEvent* event, AEDesc* result) {
    DescType kind = 0;
    event->GetRequiredParamPtr(keyAEObjectClass, typeType, sizeof kind, &kind);
    short discType = DiscTypeOfKind(kind);
    if (discType == 0) return CApplication::DoCreateElementEvent(event, result);
    event->FailMoreRequiredParams();
    if (!gDoc) CreateDocument();
    if (!gDoc) Fail(kNoNewDocumentErr);
    if (gDoc->IsWriting()) Fail(kBusyErr);
    gDoc->SetDiscType(discType);
    gDoc->DoClearDisc();
    gDoc->ForgetOtherDiscs();
    DocumentDisc(kNoDocumentErr)->MakeSelfSpecifier(result);
}

// --- Properties and elements

void CRiduDORURApp::AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                 DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    if (desiredClass == typeProperty) {
        DescType property = GetProperty(keyData);
        DescType type = 0;
        switch (property) {
        case kDiscProperty:
            DocumentDisc(kNoDocumentErr)->MakeToken(token);
            return;
        case kInteractionProperty:
        case kMediaInfoProperty:
            type = typeSInt32;
            break;
        case kRecordersProperty:
        case kRecorderProperty:
            type = typeUnicodeText;
            break;
        case kBusyProperty:
        case kSimulationProperty:
        case kServerModeProperty:
        case kSharingProperty:
            type = typeBoolean;
            break;
        default:
            break;
        }
        if (type) {
            auto made = std::make_unique<CProperty>(this, property, type);
            made->MakeToken(token);
            made.release();
            return;
        }
    }
    CApplication::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

void CRiduDORURApp::DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) {
    switch (property) {
    case kInteractionProperty: {
        DescType level = gUserInteractionAllowed ? kInteractionAllowed : kInteractionRefused;
        return CreateDesc(kInteractionProperty, &level, sizeof level, result);
    }
    case kBusyProperty:
        return CreateBooleanDesc((gDoc && gDoc->IsWriting()) || !CanHandleEvent(), result);
    case kMediaInfoProperty:
        return CreateLongDesc(typeSInt32, GetAEMediaInfo(), result);
    case kSimulationProperty:
        return CreateBooleanDesc(gRecorder && CRecorder::GetSimulationMode(), result);
    case kServerModeProperty:
        return CreateBooleanDesc(GetFakeServerMode(), result);
    case kSharingProperty:
        return CreateBooleanDesc(gPrefs->GetSizzlevoireEnabled(), result);
    case kRecordersProperty:
        return CreateUnicodeStringDesc(RecorderMenuText(), result);
    case kRecorderProperty: {
        int current = 0;
        CRecorderMenu menu(nullptr, &current);
        CFStringRef name = nullptr;
        if (current > 0 && CopyMenuItemTextAsCFString(menu.GetMenu(), MenuItemIndex(current), &name) == noErr && name) {
            TCFString text = TCFString::Adopt(name);
            // A typed-in server is shown by its address.
            if (auto* remote = dynamic_cast<CSizzlevoireRecorder*>(gRecorder);
                remote && remote->GetRemoteAddress().GetRecorderNumber() == 0)
                text = remote->GetRemoteAddress().GetFullName();
            return CreateUnicodeStringDesc(text, result);
        }
        return CreateUnicodeStringDesc(TCFString(), result);
    }
    default:
        CApplication::DoPropertyGetDataEvent(property, requestedType, result);
    }
}

// Nothing a script sets may move under a running write (the simulation mode
// least of all).
void CRiduDORURApp::DoPropertySetDataEvent(DescType property, const AEDesc* data) {
    if (gDoc && gDoc->IsWriting()) Fail(kBusyErr);
    switch (property) {
    case kInteractionProperty:
        gUserInteractionAllowed = GetDescEnum(data) != kInteractionRefused;
        return;
    case kSimulationProperty: {
        const bool on = GetDescBoolean(data);
        CheckSimulationModeForScript(on);
        return SetSimulationMode(on);
    }
    case kServerModeProperty:
        return SetServerMode(GetDescBoolean(data));
    case kSharingProperty:
        return gPrefs->SetSizzlevoireEnabled(GetDescBoolean(data));
    case kRecorderProperty:
        return ChooseRecorder(GetDescTCFString(data));
    default:
        CApplication::DoPropertySetDataEvent(property, data);
    }
}

// What the recorder menu offers, one item a line: the local recorders,
// those of other machines, the other remote recorder item (separators and
// the placeholder left out).
TCFString CRiduDORURApp::RecorderMenuText() {
    CRecorderMenu menu(nullptr, nullptr);
    TCFString text;
    for (MenuItemIndex item = 3; item <= CountMenuItems(menu.GetMenu()); ++item) {
        if (!IsMenuItemEnabled(menu.GetMenu(), item)) continue;
        CFStringRef name = nullptr;
        if (CopyMenuItemTextAsCFString(menu.GetMenu(), item, &name) != noErr || !name) continue;
        TCFString each = TCFString::Adopt(name);
        if (!each.IsEmpty() && each != TCFString("-")) text += each + TCFString("\n");
    }
    return text;
}

// A recorder the menu lists, by its item's text; any other text is the
// name or address of a server, as the other remote recorder item asks.
void CRiduDORURApp::ChooseRecorder(const TCFString& name) {
    CRecorder* chosen = nullptr;
    {
        CRecorderMenu menu(nullptr, nullptr);
        for (MenuItemIndex item = 3; item <= CountMenuItems(menu.GetMenu()) && !chosen; ++item) {
            CFStringRef text = nullptr;
            if (!IsMenuItemEnabled(menu.GetMenu(), item) ||
                CopyMenuItemTextAsCFString(menu.GetMenu(), item, &text) != noErr || !text)
                continue;
            if (TCFString::Adopt(text) == name && item != CountMenuItems(menu.GetMenu()))
                chosen = menu.CreateRecorderForItem(item);
        }
    }
    if (!chosen) chosen = CRecorderMenu::RecorderForTypedAddress(name, false);
    if (!chosen) LException::Throw(kNoRecorderErr, TCFString("No recorder of that name, and no computer of that name or address."));
    delete gRecorder;
    gRecorder = chosen;
    DoRecorderChanged();
}

void CRiduDORURApp::GetElementByIndex(DescType elementClass, long index, AEDesc* token) {
    if (elementClass != kDiscElement) return CApplication::GetElementByIndex(elementClass, index, token);
    DocumentDisc(kNoDiscErr)->MakeToken(token);
}

void CRiduDORURApp::CountObjects(DescType elementClass, long* count) {
    if (elementClass != kDiscElement) return CApplication::CountObjects(elementClass, count);
    *count = gDoc && gDoc->GetDiscAE() ? 1 : 0;
}

// The first answer of the unit is stale after a medium change; a busy unit
// is waited for.
long CRiduDORURApp::GetAEMediaInfo() {
    if (!gRecorder) return -2;
    gRecorder->TestUnitReady();
    short status = gRecorder->TestUnitReady();
    if (status == kUnitBusy) status = gRecorder->WaitUntilReady();
    if (status != 0) return -1;
    long freeBlocks = 0;
    if (gRecorder->GetFreeSpace(&freeBlocks) != noErr) return 0;
    return freeBlocks;
}

// --- The disc tattoo

namespace {

// A label folder named by the event becomes the label folder, as the
// dialog's choice would.
void TakeLabelFolder(CAppleEvent* event) {
    FSRef folder{};
    if (!event->GetOptionalParamPtr(kLabelFolderParam, typeFSRef, sizeof folder, &folder)) return;
    TFSSpec spec(folder);
    if (!spec.Exists() || !spec.IsFolder())
        LException::Throw(dirNFErr, TCFString("The label folder is not a folder that exists."));
    FailOSErr(UDiscLabel::SetLabelFolderSpec(spec));
}

// The invert setting for the one tattoo, as the dialog's box sets it.
class StInvertLabel {
public:
    explicit StInvertLabel(bool invert) : fWas(cInvertLabel) { cInvertLabel = invert; }
    ~StInvertLabel() { cInvertLabel = fWas; }
    StInvertLabel(const StInvertLabel&) = delete;
    StInvertLabel& operator=(const StInvertLabel&) = delete;

private:
    bool fWas;
};

} // namespace

// What the tattoo dialog's OK does: the label of the label folder named, or
// a picture file given, is tattooed on the disc in the recorder. Refusals
// and failures were told as the dialog tells them; the event fails with
// them.
void CRiduDORURApp::DoTattooEvent(CAppleEvent* event) {
    FSRef picture{};
    const bool withPicture = event->GetOptionalParamPtr(keyDirectObject, typeFSRef, sizeof picture, &picture);
    TCFString name;
    const bool withName = CDiscAE::GetOptionalStringParameter(event, kLabelNameParam, name);
    Boolean invert = false;
    event->GetOptionalParamPtr(kInvertLabelParam, typeBoolean, sizeof invert, &invert);
    TakeLabelFolder(event);
    event->FailMoreRequiredParams();
    if (withPicture == withName)
        LException::Throw(paramErr, TCFString("Name one label of the label folder or one picture file."));
    TFSSpec file;
    if (withPicture) {
        file = TFSSpec(picture);
        name = file.GetName();
    } else {
        UDiscLabel::ScanFolder();
        const long label = UDiscLabel::FindLabelFile(name);
        if (label == 0) LException::Throw(kNoSuchLabelErr, TCFString("The label folder holds no label of that name."));
        file = UDiscLabel::GetLabelFileSpec(label);
    }
    StInvertLabel inverting(invert != 0);
    SInt32 outcome = 1;
    struct StTattooing {
        explicit StTattooing(bool& flag) : fFlag(flag), fWas(flag) { fFlag = true; }
        ~StTattooing() { fFlag = fWas; }
        bool& fFlag;
        bool fWas;
    } tattooing(fTattooing);
    try {
        outcome = UDiscTattoo::TattooDisc(file, name);
    } catch (const LException& e) {
        outcome = e.GetErrorCode() ? e.GetErrorCode() : 1;
    }
    if (outcome == 0) return;
    LException::Throw(outcome == 1 ? errAEEventFailed : outcome, TCFString("The disc was not tattooed."));
}

// The labels the tattoo dialog lists, one a line.
void CRiduDORURApp::DoLabelsEvent(CAppleEvent* event, AEDesc* result) {
    TakeLabelFolder(event);
    event->FailMoreRequiredParams();
    UDiscLabel::ScanFolder();
    std::string lines;
    for (long label = 1; label <= UDiscLabel::GetNumLabelFiles(); ++label) {
        const TCFString name = UDiscLabel::GetLabelFileName(label);
        std::string text(size_t(name.Length()) * 4 + 1, '\0');
        name.UTF8(long(text.size()) - 1, text.data());
        text.resize(std::strlen(text.c_str()));
        lines += text + "\n";
    }
    FailOSErr(AECreateDesc(typeUTF8Text, lines.data(), Size(lines.size()), result));
}
