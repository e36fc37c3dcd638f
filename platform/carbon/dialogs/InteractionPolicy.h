// Who answers in place of the user when nobody can: every alert the program
// puts up in a headless run is described to the current interaction policy,
// which picks the button. The default policy refuses: it answers the alert's
// cancel button, or its default button when it has no other. Tests install a
// scripted policy, and may install an observer that sees every alert and
// beep as it happens.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

using AlertType = SInt16;
enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};

// One button of an alert: its 'DITL' item number and title (UTF-8).
struct AlertButton {
    SInt16 item;
    std::string title;
};

// An alert as the user would see it.
struct AlertRequest {
    SInt16 alertID = 0;
    AlertType type = kAlertPlainAlert;
    // The static texts in item order, ^0..^3 filled in (UTF-8).
    std::vector<std::string> texts;
    // The buttons in item order.
    std::vector<AlertButton> buttons;
    SInt16 defaultItem = 1;
    // 0 when the alert has no cancel button.
    SInt16 cancelItem = 0;

    // The answer of a user who declines.
    SInt16 RefusalItem() const { return cancelItem ? cancelItem : defaultItem; }
    bool HasButton(SInt16 item) const;
    // The title of the button with that item number; empty when none.
    std::string ButtonTitle(SInt16 item) const;
};

// An answer of 0 leaves the alert up: it then runs on its events (its
// filter, typed keys, its own time-out), as it would before a user who has
// not answered yet.
inline constexpr SInt16 kAlertLeftToEvents = 0;

// An answer to a pass phrase request that leaves the dialog up: it then
// runs on its events, as before a user who types.
inline constexpr OSStatus kPassphraseLeftToEvents = 1;

// A pass phrase the user is asked for, as the dialog would show it.
struct PassphraseRequest {
    // UTF-8.
    std::string prompt;
    // A new pass phrase: the dialog asks for it twice, and both must agree.
    bool isNew = false;
    // The dialog offers to remember the pass phrase.
    bool offersRemember = false;
};

// A save dialog: where and under which name to save, with at most one check
// box below the browser.
struct SaveFileRequest {
    // UTF-8.
    std::string title;
    std::string defaultName;
    OSType fileType = 0;
    bool hasCheckBox = false;
    std::string checkBoxTitle;
    bool checked = false;
};

// The print dialog's choices: which pages, how many copies and the PDF file
// the job writes (a full path, UTF-8). The request holds the settings' own.
struct PrintChoices {
    UInt32 firstPage = 1;
    UInt32 lastPage = 0xFFFFFFFF;
    UInt32 copies = 1;
    std::string path;
};

// A file dialog (Navigation Services) as the user would see it.
enum class FileDialogKind { kGetFile, kChooseFile, kChooseFolder, kChooseObject, kPutFile };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::kGetFile;
    // UTF-8; empty when the dialog has none.
    std::string title;
    // The dialog's option flags (kNavAllowMultipleFiles lets several items
    // be chosen).
    UInt32 flags = 0;
    // Where the dialog opens (a folder's full path); empty for no place.
    std::string defaultLocation;
    // Put file: the proposed name and the file type.
    std::string defaultName;
    OSType fileType = 0;
    // The first check box of the dialog's custom area, as the program set it.
    bool hasCheckBox = false;
    std::string checkBoxTitle;
    bool checked = false;
};

// One item the dialog lists.
struct FileDialogItem {
    std::string path; // full, UTF-8
    std::string name;
    bool isFolder = false;
};

// What the dialog offers: the items of a folder a user looks into, passed
// through the dialog's type list and the program's filter, sorted by name;
// none for a folder that cannot be read.
class FileDialogBrowser {
public:
    virtual ~FileDialogBrowser() = default;
    virtual std::vector<FileDialogItem> ItemsOf(const std::string& folder) = 0;
};

struct FileDialogAnswer {
    // Full paths of the items chosen, in order (choosing dialogs).
    std::vector<std::string> chosen;
    // Put file: the folder (full path) and the name.
    std::string saveFolder;
    std::string saveName;
    // The check box's final state (set to the request's before the call).
    bool checked = false;
};

class InteractionPolicy {
public:
    virtual ~InteractionPolicy() = default;
    // The item number that answers the alert ('DITL' items for Alert, button
    // positions 1 default, 2 cancel, 3 other for standard alerts and sheets).
    virtual SInt16 AnswerAlert(const AlertRequest& alert) = 0;
    // Whether a user may be asked now, when the application is not in front
    // (AEInteractWithUser).
    virtual bool AllowInteraction() { return false; }
    // True when nobody will ever answer: a sheet that only confirms settings
    // is then skipped rather than left up waiting.
    virtual bool RefusesInteraction() const { return false; }
    // 0 with the pass phrase (UTF-8) and, when offered, whether to remember
    // it; -128 when the user declines; kPassphraseLeftToEvents to leave the
    // dialog up for keys and clicks. The default declines.
    virtual OSStatus AnswerPassphrase(const PassphraseRequest& /*request*/, std::string& /*passphrase*/,
                                      bool& /*remember*/) {
        return -128;
    }
    // 0 with the chosen file's full path (UTF-8) and the check box's final
    // state; -128 when the user cancels. The default cancels.
    virtual OSStatus AnswerSaveFile(const SaveFileRequest& /*request*/, std::string& /*path*/, bool& /*checked*/) {
        return -128;
    }
    // 0 with the answer; -128 when the user cancels. The default cancels
    // every choosing dialog and answers a put-file dialog with
    // AnswerSaveFile.
    virtual OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser& browser,
                                      FileDialogAnswer& answer);
    // The page-setup dialog: 0 when the user accepts the page format, -128
    // when the user cancels. The default cancels.
    virtual OSStatus AnswerPageSetup() { return -128; }
    // The print dialog: 0 with the choices made (they start as asked), -128
    // when the user cancels. The default cancels.
    virtual OSStatus AnswerPrint(PrintChoices& /*choices*/) { return -128; }
};

// The default: declines every alert.
class RefusingPolicy : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
    bool RefusesInteraction() const override { return true; }
};

class InteractionObserver {
public:
    virtual ~InteractionObserver() = default;
    virtual void AlertAnswered(const AlertRequest& /*alert*/, SInt16 /*itemHit*/) {}
    virtual void Beeped() {}
    // status: 0 when the dialog was answered, -128 when it was cancelled.
    virtual void FileDialogAnswered(const FileDialogRequest& /*request*/, OSStatus /*status*/) {}
};

// Neither is owned; null puts back the refusing policy, or no observer.
void SetInteractionPolicy(InteractionPolicy* policy);
InteractionPolicy& CurrentInteractionPolicy();
void SetInteractionObserver(InteractionObserver* observer);
InteractionObserver* CurrentInteractionObserver();
