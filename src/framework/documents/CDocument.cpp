/*
 * Runs a document through its life: its file, save questions, closing, scripting and printing.
 * Menu commands and Apple events meet in the same few routines, such as DoSave, Close and the
 * printer's DoPrint; when the application is factoring, a command also sends the matching event
 * marked not to execute, since the work is already done. A close passes through ConfirmClose
 * before the file is shut and the director takes over. The save option is shared by all documents,
 * while the file and printer belong to each one. Printing expects AboutToPrint before the pages,
 * because it refreshes the page size they use.
 */
#include "src/framework/documents/CDocument.h"

#include "appleevents/AERegistry.h"
#include "base/MacErrors.h"
#include "carbon/drawing/Cursors.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CFile.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/documents/CPrinter.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CFileElement.h"
#include "src/framework/scripting/CProperty.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>
#include <cstring>

// One value for the whole program, not one per document. A scripted close changes it through
// StSaveOption and puts it back afterwards.
OSType CDocument::saveOption = CDocument::kSaveAsk;

namespace {

constexpr short kRevertAlert = 150;
constexpr short kRevertCancelItem = 2;
constexpr short kSaveChangesAlert = 151;
constexpr short kSaveItem = 1;
// Any answer other than 1 (save) or 3 (cancel) lets the close go on without saving.
constexpr short kSaveChangesCancelItem = 3;
constexpr short kMenuTextsList = 128;
constexpr short kQuittingText = 1;
constexpr short kClosingText = 2;
constexpr short kSaveDialogTitle = 150;
constexpr long kSaveDialogFlags = 229;
constexpr long kWrongSaveTypeMessage = 9;
constexpr short kMaxPages = 999;
constexpr OSStatus kTooManyPagesErr = 128;
constexpr long kTooManyPagesMessage = 4;
constexpr signed char kReadWritePermission = 3;

constexpr AEKeyword kFileTypeKeyword = 'fltp';
constexpr DescType kImodProperty = 'imod';
constexpr DescType kNameProperty = 'pnam';

void ShowWatch() {
    if (gWatchCursor) SetCursor(*gWatchCursor);
}

// On success the caller owns desc and must dispose of it.
void CreateFSSpecDesc(const TFSSpec& file, AEDesc* desc) {
    FSSpec spec = file.GetFSSpec();
    CAppleEventObject::CreateDesc(typeFSS, &spec, sizeof spec, desc);
}

// Volume and parent folder must match exactly, but the names are compared loosely: "Report" and
// "REPORT" in one folder count as the same file, while two files named "Report" in different
// folders do not.
bool SameFile(const TFSSpec& a, const TFSSpec& b) {
    FSSpec x = a.GetFSSpec();
    FSSpec y = b.GetFSSpec();
    if (x.vRefNum != y.vRefNum || x.parID != y.parID) return false;
    return a.GetName().CompareTo(b.GetName(), kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive) == 0;
}

// The save option of every document, for the length of one close.
class StSaveOption {
public:
    // The old option is read in the initialiser, before the body overwrites it.
    explicit StSaveOption(OSType option) : fPrevious(CDocument::GetSaveOption()) {
        CDocument::SetSaveOption(option);
    }
    // Touches only the class-wide option, never a document, so it still works when the close has
    // deleted the document. It also runs when the close throws.
    ~StSaveOption() { CDocument::SetSaveOption(fPrevious); }
    StSaveOption(const StSaveOption&) = delete;
    StSaveOption& operator=(const StSaveOption&) = delete;

private:
    OSType fPrevious;
};

} // namespace

// --- Construction

CDocument::CDocument(bool printable) : CDirector(gApplication), CAppleEventObject(false) {
    if (printable) SetupPrinter();
}

// Deletes the file and the printer, both of which the document owns. After the swap back, the
// printer deleted is the document's own and not the one lent by a sub-director.
CDocument::~CDocument() {
    // A sub-director may be printing with a printer of its own in our place.
    if (fSubDirectorPrinting) fPrinter = fSavedPrinter;
    delete fPrinter;
    fPrinter = nullptr;
    delete fFile;
    fFile = nullptr;
}

// Fills in only what is still lacking: the owner counts only if there is no supervisor yet, and a
// printer is set up only if the constructor did not already do so.
void CDocument::IDocument(CDirectorOwner* owner, bool printable) {
    if (!GetSupervisor() && owner) IDirector(owner);
    if (printable && !fPrinter) SetupPrinter();
}

// Takes ownership of file and deletes the one held before; null just drops it. Passing the file
// already held must do nothing, or the document would keep a pointer to a deleted object.
void CDocument::SetFile(CFile* file) {
    if (file == fFile) return;
    delete fFile;
    fFile = file;
}

// --- Names and types

TCFString CDocument::GetName() {
    if (fFile) return fFile->GetName();
    if (fWindow) return fWindow->GetTitle();
    return TCFString();
}

// The type is checked against those the application offers, and a refused one raises an error with
// fSaveType unchanged. Without an application object any type is accepted.
void CDocument::SetSaveType(OSType type) {
    if (gApplication && !gApplication->OffersFileType(type)) Failure(errAEWrongDataType, kWrongSaveTypeMessage);
    fSaveType = type;
}

void CDocument::FailOpen(const TFSSpec& spec) {
    FSSpec classic = spec.GetFSSpec();
    FailOpen(&classic);
}

void CDocument::ChangeName(const TCFString& name) {
    if (fFile) {
        // The new name is tried on a copy of the file's spec first. If FailOpen throws, neither
        // the director nor the file has been renamed yet.
        TFSSpec renamed = fFile->GetFSSpec();
        renamed.SetName(name);
        FailOpen(renamed);
    }
    CDirector::ChangeName(name);
    if (fFile) fFile->ChangeName(name);
}

// Answers what the save dialog returns and leaves the choice in spec. If the title string resource
// is absent, the title stays empty.
bool CDocument::PickFileName(TFSSpec& spec) {
    TCFString title;
    if (StringHandle text = GetString(kSaveDialogTitle)) title = TCFString(*text);
    return UNavigation::AskSaveFile(title, GetName(), fSaveType, spec, nullptr, kSaveDialogFlags);
}

bool CDocument::DoSaveFileAs() {
    TFSSpec spec;
    if (!PickFileName(spec)) return false;
    ShowWatch();
    return DoSaveAs(spec);
}

// --- Commands

void CDocument::DoCommand(long command) {
    bool factoring = gApplication && gApplication->Factoring();
    switch (command) {
    case kSaveCommand: {
        // Noted before DoSave, which may give the document its first file. The event then carries
        // the file only when this save was the one that chose it.
        bool hadNoFile = !fFile;
        ShowWatch();
        DoSave();
        if (factoring && fFile) SendSave(hadNoFile, kDontExecute);
        break;
    }
    case kSaveAsCommand:
        DoSaveFileAs();
        if (factoring && fFile) SendSave(true, kDontExecute);
        break;
    case kRevertCommand:
        // Only item 1 reverts; any other answer leaves the document as it is.
        if (UMessenger::PresentAlert(kRevertAlert, kRevertCancelItem) == 1) {
            ShowWatch();
            DoRevert();
        }
        break;
    case kPageSetupCommand:
        if (fPrinter) fPrinter->DoPageSetup();
        break;
    case kPrintCommand:
        if (fPrinter) {
            fPrinter->DoPrint();
            if (factoring) SendPrint(kDontExecute);
        }
        break;
    default:
        CDirector::DoCommand(command);
        break;
    }
}

void CDocument::UpdateMenus() {
    CDirector::UpdateMenus();
    if (!gBartender) return;
    gBartender->EnableCmd(kSaveAsCommand);
    // Save needs unsaved changes, and Revert needs a file to go back to as well. Save As is on at
    // all times, even for an unchanged document.
    if (GetChanged()) {
        gBartender->EnableCmd(kSaveCommand);
        if (fFile) gBartender->EnableCmd(kRevertCommand);
    }
    if (fPrinter) {
        gBartender->EnableCmd(kPageSetupCommand);
        gBartender->EnableCmd(kPrintCommand);
    }
}

// --- Closing

bool CDocument::Close(bool quitting) {
    // A close that arrives while the question is up (a script, a quit) would
    // otherwise delete the document under the first one.
    if (fConfirming || fClosing) return false;
    {
        // The flag is held only while the question is up. The inner block ends before
        // CDirector::Close, because clearing the flag after that call could write into a deleted
        // document. Clear resets it on a cancel or an exception too, so that a later close is not
        // refused.
        fConfirming = true;
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{fConfirming};
        if (!ConfirmClose(quitting)) return false;
    }
    if (fFile) fFile->Close();
    // The director deletes this document when it agrees.
    return CDirector::Close(quitting);
}

// Answers whether the close may go on. An unchanged document, or the option kSaveNo, passes at
// once.
bool CDocument::ConfirmClose(bool quitting) {
    if (saveOption == kSaveNo || !GetChanged()) return true;
    if (fWindow) fWindow->Update();
    // Starting from "save" means that when no alert is shown, with kSaveYes or with fAskToSave
    // off, a changed document is saved without a question.
    short answer = kSaveItem;
    if (saveOption == kSaveAsk && fAskToSave) {
        if (gApplication) gApplication->RequestInteraction(true);
        TCFString name = GetName();
        // An empty parameter would keep the text of the last alert.
        UMessenger::ParamText(name.IsEmpty() ? TCFString(" ") : name,
                              TCFString(kMenuTextsList, quitting ? kQuittingText : kClosingText), TCFString(),
                              TCFString());
        answer = UMessenger::PresentAlert(kSaveChangesAlert, kSaveChangesCancelItem);
    }
    if (answer == kSaveItem) {
        ShowWatch();
        // A save that does not go through answers false and so stops the close, keeping the
        // changes in memory.
        return DoSave();
    }
    return answer != kSaveChangesCancelItem;
}

// --- Events to itself

void CDocument::SendClose(long sendMode) {
    SendEventToThis(kAECoreSuite, kAEClose, true, sendMode);
}

void CDocument::SendPrint(long sendMode) {
    SendEventToThis(kCoreEventClass, kAEPrintDocuments, true, sendMode);
}

// Addressed to the application, not to this document, with a list holding the document's one file
// as the direct object. Without a file or an application object nothing is sent.
void CDocument::SendOpen(long sendMode) {
    CAppleEventObject* application = GetApplicationObject();
    if (!fFile || !application) return;
    // All three descriptors start zeroed, so the cleanup can dispose of each one whichever step
    // failed.
    AppleEvent event{};
    AEDesc list{};
    AEDesc file{};
    try {
        application->MakeEventToThis(kCoreEventClass, kAEOpenDocuments, false, &event);
        CreateList(&list);
        CreateFSSpecDesc(fFile->GetFSSpec(), &file);
        AppendDesc(&list, &file);
        FailOSErr(AEPutParamDesc(&event, keyDirectObject, &list));
        SendEventNoReply(&event, sendMode | kNeverInteract);
    } catch (...) {
        AEDisposeDesc(&file);
        AEDisposeDesc(&list);
        AEDisposeDesc(&event);
        throw;
    }
    AEDisposeDesc(&file);
    AEDisposeDesc(&list);
    AEDisposeDesc(&event);
}

// withFile adds the document's file as the event's file parameter; without a file the event goes
// out with no such parameter.
void CDocument::SendSave(bool withFile, long sendMode) {
    AppleEvent event{};
    AEDesc file{};
    try {
        MakeEventToThis(kAECoreSuite, kAESave, true, &event);
        if (withFile && fFile) {
            CreateFSSpecDesc(fFile->GetFSSpec(), &file);
            FailOSErr(AEPutParamDesc(&event, keyAEFile, &file));
        }
        SendEventNoReply(&event, sendMode);
    } catch (...) {
        AEDisposeDesc(&file);
        AEDisposeDesc(&event);
        throw;
    }
    AEDisposeDesc(&file);
    AEDisposeDesc(&event);
}

// --- Scripting

void CDocument::DoAppleEvent(CAppleEvent* event, AEDesc* result) {
    AEEventClass eventClass = event->GetEventClass();
    AEEventID eventID = event->GetEventID();
    if (eventClass == kCoreEventClass && eventID == kAEPrintDocuments)
        DoPrintEvent(event, result);
    else if (eventClass == kAECoreSuite && eventID == kAEClose)
        DoCloseEvent(event, result);
    else if (eventClass == kAECoreSuite && eventID == kAESave)
        DoSaveEvent(event, result);
    else
        CAppleEventObject::DoAppleEvent(event, result);
}

void CDocument::DoCloneEvent(CAppleEvent* event, AEDesc* result) {
    CAppleEventObject::DoCloneEvent(event, result);
}

void CDocument::DoPrintEvent(CAppleEvent* event, AEDesc*) {
    // Checked before printing, so an event with a required parameter nobody read fails with
    // nothing printed.
    event->FailMoreRequiredParams();
    if (fPrinter) fPrinter->DoPrint();
}

// Without a save option in the event the user is asked. A file parameter is read only together
// with kSaveYes, and it matters only if the document already has a file to retarget.
void CDocument::DoCloseEvent(CAppleEvent* event, AEDesc*) {
    OSType option = kSaveAsk;
    event->GetOptionalParamPtr(keyAESaveOptions, typeEnumerated, sizeof option, &option);
    FSSpec file{};
    bool haveFile = option == kSaveYes && event->GetOptionalParamPtr(keyAEFile, typeFSS, sizeof file, &file);
    event->FailMoreRequiredParams();
    if (haveFile && fFile) RetargetFile(TFSSpec(file));
    // Must outlive the Close call, since ConfirmClose reads the shared option. After Close this
    // document may be gone, so nothing here may use its members.
    StSaveOption scoped(option);
    Close(false);
}

void CDocument::DoSaveEvent(CAppleEvent* event, AEDesc*) {
    TFSSpec spec;
    bool haveFile = false;
    AEDesc file{};
    if (event->GetOptionalParamDesc(keyAEFile, typeFileURL, &file)) {
        try {
            haveFile = GetDescTFSSpec(&file, spec);
        } catch (...) {
            AEDisposeDesc(&file);
            throw;
        }
        AEDisposeDesc(&file);
    }
    if (haveFile) {
        if (fFile)
            RetargetFile(spec);
        else
            DoSaveAs(spec);
    } else if (!fFile && !event->InteractionPermitted(true)) {
        FailEvent();
    }
    OSType type = 0;
    if (event->GetOptionalParamPtr(kFileTypeKeyword, typeType, sizeof type, &type)) SetSaveType(type);
    event->FailMoreRequiredParams();
    DoSave();
}

// Needs a file already held; both callers check for one. The old file is closed before the object
// is pointed at the new place, and the same CFile object stays in use throughout.
void CDocument::RetargetFile(const TFSSpec& spec) {
    // Naming the current file changes nothing and leaves it open as it was.
    if (SameFile(fFile->GetFSSpec(), spec)) return;
    fFile->Close();
    fFile->Specify(spec);
    fFile->Open(kReadWritePermission);
}

CAppleEventObject* CDocument::GetSelection() {
    return fWindow ? fWindow->GetSelection() : nullptr;
}

CAppleEventObject* CDocument::GetContainer() {
    return GetApplicationObject();
}

void CDocument::AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                             DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    // Only the changed flag gets its token here. Any other property falls through to the inherited
    // lookup at the end.
    if (desiredClass == cProperty && keyForm == formPropertyID) {
        DescType property = GetProperty(keyData);
        if (property == kImodProperty) {
            (new CProperty(this, property, typeBoolean))->MakeToken(token);
            return;
        }
    } else if (desiredClass == kFileClass && keyForm == formAbsolutePosition &&
               keyData->descriptorType != typeAbsoluteOrdinal) {
        // A document has at most one file: its index is read here, since
        // counting files is not something a document answers.
        GetElementByIndex(desiredClass, GetDescLong(keyData), token);
        return;
    }
    CAppleEventObject::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

void CDocument::GetElementByIndex(DescType elementClass, long index, AEDesc* token) {
    // Index 1 is the only valid one, and only while there is a file; index 2, or a document
    // without a file, is left to the inherited method.
    if (elementClass == kFileClass && index == 1 && fFile) {
        (new CFileElement(fFile, this))->MakeToken(token);
        return;
    }
    CAppleEventObject::GetElementByIndex(elementClass, index, token);
}

void CDocument::DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) {
    if (property == kImodProperty) {
        CreateBooleanDesc(GetChanged(), result);
        return;
    }
    CAppleEventObject::DoPropertyGetDataEvent(property, requestedType, result);
}

void CDocument::DoPropertySetDataEvent(DescType property, const AEDesc* data) {
    // Setting the name by script goes through ChangeName, so it also renames the file when there
    // is one.
    if (property == kNameProperty) {
        Str255 name;
        GetDescString(data, name, 255);
        ChangeName(TCFString(name));
        return;
    }
    CAppleEventObject::DoPropertySetDataEvent(property, data);
}

// --- Printing

CPrinter* CDocument::MakePrinter() {
    // The new printer is made before the old one is deleted, so an exception while making it
    // leaves the old one in place.
    CPrinter* printer = new CPrinter(this, nullptr, nullptr);
    if (fPrinter != printer) delete fPrinter;
    fPrinter = printer;
    return printer;
}

// Needs a printer; callers check first. The page's right and bottom edges serve as width and
// height, which presumes that its top left corner is at 0, 0.
void CDocument::RefreshPageSize() {
    Rect paper;
    Rect page;
    short hRes = 0;
    short vRes = 0;
    fPrinter->GetPageInfo(&paper, &page, &hRes, &vRes);
    fPageWidth = page.right;
    fPageHeight = page.bottom;
}

void CDocument::Paginate() {
    if (!fPrinter) return;
    RefreshPageSize();
    // The main pane sets the page breaks; without one the printer falls back to its own reset
    // state.
    if (fMainPane)
        fMainPane->Paginate(fPrinter, fPageWidth, fPageHeight);
    else
        fPrinter->ResetPagination();
}

// Paginates only if the printer has no page breaks yet, then multiplies the strips: 4 rows by 3
// columns give 12 pages. The product is taken as a long and checked against 999 before it is
// narrowed, so 300 by 300 raises the error instead of overflowing a short.
short CDocument::PageCount() {
    if (!fPrinter) return 0;
    if (!fPrinter->HavePagination()) Paginate();
    short rows = 0;
    short columns = 0;
    fPrinter->GetStripCount(&rows, &columns);
    long pages = long(rows) * long(columns);
    if (pages > kMaxPages) Failure(kTooManyPagesErr, kTooManyPagesMessage);
    return short(pages);
}

void CDocument::AboutToPrint(short* first, short* last) {
    // The page size is read again here because the printer may have been swapped or set up
    // differently since the last pagination.
    if (fPrinter) RefreshPageSize();
    // The range is put in order before its end is cut to the page count: a request for 5 to 2 in a
    // document of 3 pages becomes 2 to 5, then 2 to 3. The main pane may then adjust it.
    if (*first > *last) std::swap(*first, *last);
    *last = std::min(*last, PageCount());
    if (fMainPane) fMainPane->AboutToPrint(first, last);
}

// Uses the page size last stored by RefreshPageSize; without a main pane nothing is drawn.
void CDocument::PrintPageOfDoc(short page) {
    if (fMainPane) fMainPane->PrintPage(page, fPageWidth, fPageHeight, fPrinter);
}

void CDocument::DonePrinting() {
    if (fMainPane) fMainPane->DonePrinting();
}

// Lends this document's printing to a sub-director's pane and printer until
// DonePrintingSubDirector. Null for either keeps the document's own.
void CDocument::AboutToPrintSubDirector(CPane* pane, CPrinter* printer) {
    // A loan still open is ended first. Otherwise the borrowed pane and printer would be saved as
    // the document's own, and the real ones lost.
    if (fSubDirectorPrinting) DonePrintingSubDirector();
    fSubDirectorPrinting = true;
    fSavedMainPane = fMainPane;
    fSavedPrinter = fPrinter;
    if (pane) fMainPane = pane;
    if (printer) fPrinter = printer;
}

void CDocument::DonePrintingSubDirector() {
    // Without this check a call with no loan open would replace the pane and printer with the null
    // saved values.
    if (!fSubDirectorPrinting) return;
    fSubDirectorPrinting = false;
    fMainPane = fSavedMainPane;
    fPrinter = fSavedPrinter;
    fSavedMainPane = nullptr;
    fSavedPrinter = nullptr;
}
