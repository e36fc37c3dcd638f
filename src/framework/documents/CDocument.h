// The framework's document: a director that owns a window, an optional file,
// an optional printer and the pane that is printed, knows whether it has
// changed, and carries out Save, Save As, Revert, Page Setup and Print, asking
// before a changed document is closed. It is also the scripting object of
// class 'docu' that answers close, save and print events.
//
// The base fixes the protocol (which hook runs when, what is asked, what a
// script recorder sees); a subclass does the reading, writing and the window.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/scripting/CAppleEventObject.h"

class CAppleEvent;
class CFile;
class CPane;
class CPrinter;
struct FSSpec;

class CDocument : public CDirector, public CAppleEventObject {
public:
    // The save options a close or quit event may carry.
    static constexpr OSType kSaveAsk = 'ask ';
    static constexpr OSType kSaveYes = 'yes ';
    static constexpr OSType kSaveNo = 'no  ';
    // The scripting class of documents and of their file element.
    static constexpr DescType kDocumentClass = 'docu';
    static constexpr DescType kFileClass = 'file';
    // Send-mode bits: record the event without carrying it out; never ask.
    static constexpr long kDontExecute = 0x2000;
    static constexpr long kNeverInteract = 0x10;
    // The page size assumed until the printer tells another, in points.
    static constexpr short kDefaultPageWidth = 576;
    static constexpr short kDefaultPageHeight = 720;

    // Owned by gApplication; a printable document sets up its printer.
    explicit CDocument(bool printable = false);
    // Deletes the file object and the printer.
    ~CDocument() override;

    virtual void IDocument(CDirectorOwner* owner, bool printable);

    // --- The save option of every document, for one close or quit
    static void SetSaveOption(OSType option) { saveOption = option; }
    static OSType GetSaveOption() { return saveOption; }

    // --- Director
    void DoCommand(long command) override;
    void UpdateMenus() override;
    // False when the user (or the save option) keeps the document open;
    // otherwise closes the file and the director (which deletes this).
    bool Close(bool quitting) override;
    void DoCloseEvent(CAppleEvent* event, AEDesc* reply) override;
    // Renames the window and the file; a subclass may refuse in FailOpen.
    void ChangeName(const TCFString& name) override;

    // --- Events to itself, sent while a script recorder records
    virtual void SendClose(long sendMode);
    virtual void SendPrint(long sendMode);
    virtual void SendOpen(long sendMode);
    virtual void SendSave(bool withFile, long sendMode);

    // True when the document may close: asks alert 151 when it changed and
    // the save option and ask-to-save want a question.
    virtual bool ConfirmClose(bool quitting);
    // Fails -1703 unless the application offers the type.
    virtual void SetSaveType(OSType type);
    OSType GetSaveType() const { return fSaveType; }

    // --- Hooks for the subclass; empty here
    virtual void MakeNewWindow() {}
    virtual void ReadDocument() {}
    virtual void SetupPrinter() {}
    // Answer whether the document was saved; false here.
    virtual bool DoSave() { return false; }
    virtual bool DoSaveAs(const TFSSpec& /*spec*/) { return false; }
    virtual void DoRevert() {}
    // A subclass throws to refuse a file that is already open elsewhere.
    virtual void FailOpen(FSSpec* /*spec*/) {}
    virtual void FailOpen(const TFSSpec& spec);

    // --- Printing
    // A printer with no settings, made the document's printer and answered.
    virtual CPrinter* MakePrinter();
    virtual void Paginate();
    // 0 without a printer; fails 128 above 999 pages.
    virtual short PageCount();
    virtual void AboutToPrint(short* first, short* last);
    virtual void PrintPageOfDoc(short page);
    virtual void DonePrinting();
    // A sub-director prints through this document with its own pane and
    // printer (null keeps the present one) until DonePrintingSubDirector.
    virtual void AboutToPrintSubDirector(CPane* pane, CPrinter* printer);
    virtual void DonePrintingSubDirector();

    // --- Saving under a new name
    // Asks for a name and saves there; false when cancelled.
    virtual bool DoSaveFileAs();
    virtual bool PickFileName(TFSSpec& spec);
    // The file's name, else the window's title, else empty.
    virtual TCFString GetName();
    virtual void SetAskToSave(bool askToSave) { fAskToSave = askToSave; }
    bool GetAskToSave() const { return fAskToSave; }

    // --- Scripting
    CAppleEventObject* GetSelection() override;
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    void DoCloneEvent(CAppleEvent* event, AEDesc* result) override;
    virtual void DoPrintEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoSaveEvent(CAppleEvent* event, AEDesc* result);
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override { return kDocumentClass; }
    DescType GetDefaultType() override { return typeObjectSpecifier; }
    TCFString GetElementName() override { return GetName(); }
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override;
    void GetElementByIndex(DescType elementClass, long index, AEDesc* token) override;
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override;
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;

    // --- Parts
    CFile* GetFile() const { return fFile; }
    // The document owns the file from here on; an older one is deleted.
    void SetFile(CFile* file);
    CPrinter* GetPrinter() const { return fPrinter; }
    CPane* GetMainPane() const { return fMainPane; }
    void SetMainPane(CPane* pane) { fMainPane = pane; }
    short GetPageWidth() const { return fPageWidth; }
    short GetPageHeight() const { return fPageHeight; }

protected:
    // What every document does when it closes: 'ask ', 'yes ' or 'no  '.
    static OSType saveOption;

    CPane* fMainPane = nullptr;
    CFile* fFile = nullptr;
    CPrinter* fPrinter = nullptr;
    short fPageWidth = kDefaultPageWidth;
    short fPageHeight = kDefaultPageHeight;
    CPane* fSavedMainPane = nullptr;
    CPrinter* fSavedPrinter = nullptr;
    bool fSubDirectorPrinting = false;
    bool fAskToSave = true;
    OSType fSaveType = 0;
    // Set while ConfirmClose asks, so that a close arriving meanwhile is
    // refused rather than deleting the document under the question.
    bool fConfirming = false;

private:
    void RefreshPageSize();
    // Points the document's file at spec (opened for reading and writing)
    // unless it names that file already.
    void RetargetFile(const TFSSpec& spec);
};
