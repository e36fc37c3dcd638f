// The file dialogs put to the interaction policy: what the policy is shown
// of a folder, how its answers become replies, and the custom area.
#include "ModelFixture.h"

#include "base/MacMemory.h"
#include "carbon/controls/Controls.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/navigation/Navigation.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Answers each dialog with a function; keeps what it was shown.
class FileUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
    OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser& browser,
                              FileDialogAnswer& answer) override {
        requests.push_back(request);
        // With no function set a dialog is answered as cancelled.
        return answerWith ? answerWith(request, browser, answer) : OSStatus(userCanceledErr);
    }
    std::function<OSStatus(const FileDialogRequest&, FileDialogBrowser&, FileDialogAnswer&)> answerWith;
    std::vector<FileDialogRequest> requests;
};

// Folders get a trailing slash, so one list of strings checks names, kinds and order together.
std::vector<std::string> Names(const std::vector<FileDialogItem>& items) {
    std::vector<std::string> names;
    for (const FileDialogItem& item : items) names.push_back(item.name + (item.isFolder ? "/" : ""));
    return names;
}

class NavigationServices : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        fFolder = fs::temp_directory_path() / ("kavor-nav-" + std::to_string(::getpid()));
        fs::create_directories(fFolder / "Sub");
        // Each file holds its own name as its text. The stream is a temporary, so it is closed
        // before the next name is taken and before the type is set below.
        for (const char* name : {"b.txt", "a.doc", ".hidden"}) std::ofstream(fFolder / name) << name;
        // Only b.txt is given a type; the type list test relies on the other two files not being
        // 'TEXT'.
        SetFileType("b.txt", 'TEXT');
        SetInteractionPolicy(&fUser);
    }
    void TearDown() override {
        SetInteractionPolicy(nullptr);
        // Covers a test that ends with its dialog still open. A test that disposes fDialog itself
        // must clear it or put a new dialog in it, or the same dialog would be disposed again
        // here.
        if (fDialog) NavDialogDispose(fDialog);
        fs::remove_all(fFolder);
        ModelTest::TearDown();
    }

    std::string Path(const char* name) const { return (fFolder / name).string(); }

    void SetFileType(const char* name, OSType type) {
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(name).c_str()), &ref, nullptr), noErr);
        FSCatalogInfo info{};
        FInfo finder{};
        finder.fdType = type;
        // The catalog record keeps the Finder information as plain bytes, so the FInfo is copied
        // in. The kFSCatInfoFinderInfo mask below limits the write to that field, and the rest of
        // the zeroed record is ignored.
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    }

    // The paths of a reply's selection, in order.
    static std::vector<std::string> Selection(const NavReplyRecord& reply) {
        std::vector<std::string> paths;
        long count = 0;
        AECountItems(&reply.selection, &count);
        // Apple event lists count from 1, so the last index is the count itself.
        for (long i = 1; i <= count; ++i) {
            FSRef ref;
            DescType type;
            Size size;
            AEGetNthPtr(&reply.selection, i, typeFSRef, nullptr, &type, &ref, sizeof ref, &size);
            UInt8 path[4096];
            FSRefMakePath(&ref, path, sizeof path);
            paths.push_back(reinterpret_cast<const char*>(path));
        }
        return paths;
    }

    void Choose(std::vector<std::string> paths) {
        // The paths are captured by value because the function runs later, inside NavDialogRun,
        // when the parameter is gone.
        fUser.answerWith = [paths](const FileDialogRequest&, FileDialogBrowser&, FileDialogAnswer& answer) {
            answer.chosen = paths;
            return OSStatus(noErr);
        };
    }

    fs::path fFolder;
    FileUser fUser;
    NavDialogRef fDialog = nullptr;
};

struct Seen {
    std::vector<std::string> names;
    std::vector<bool> visible;
};

// Notes the name and visibility of each item it is asked about in the Seen passed as the dialog's
// user data, then refuses a.doc alone. Refused items are noted too, so the record shows what was
// put to the filter and not what was offered.
Boolean RecordingFilter(AEDesc* item, void* info, void* data, NavFilterModes) {
    auto* seen = static_cast<Seen*>(data);
    FSRef ref;
    AEGetDescData(item, &ref, sizeof ref);
    HFSUniStr255 name;
    // kFSCatInfoNone asks for no catalog fields; only the name is wanted.
    FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, nullptr);
    std::string text;
    // Each UTF-16 unit is cut to one char, which is enough for the plain ASCII names of this
    // folder.
    for (UInt16 i = 0; i < name.length; ++i) text += char(name.unicode[i]);
    seen->names.push_back(text);
    seen->visible.push_back(static_cast<NavFileOrFolderInfo*>(info)->visible);
    return text != "a.doc";
}

TEST_F(NavigationServices, ThePolicySeesAFolderThroughTheTypeListAndTheFilter) {
    std::vector<std::string> offered;
    fUser.answerWith = [&](const FileDialogRequest&, FileDialogBrowser& browser, FileDialogAnswer&) {
        offered = Names(browser.ItemsOf(fFolder.string()));
        return OSStatus(userCanceledErr);
    };
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &fDialog), noErr);
    // Cancelling is not a failure of the run, which still gives noErr. It shows in the user action
    // and in the status of the reply.
    ASSERT_EQ(NavDialogRun(fDialog), noErr);
    // With neither a type list nor a filter everything is offered, the hidden file included. The
    // order is by character code: the full stop, then capitals, then small letters.
    EXPECT_EQ(offered, (std::vector<std::string>{".hidden", "Sub/", "a.doc", "b.txt"}));
    EXPECT_EQ(NavDialogGetUserAction(fDialog), kNavUserActionCancel);
    NavReplyRecord reply;
    EXPECT_EQ(NavDialogGetReply(fDialog, &reply), userCanceledErr);
    EXPECT_FALSE(reply.validRecord);
    NavDialogDispose(fDialog);

    // Only text files (folders stay), and what the filter refuses goes.
    Handle types = NewHandleClear(sizeof(NavTypeList));
    // NavTypeList has room for one type in its declared size, so a count of 1 needs no larger
    // handle.
    reinterpret_cast<NavTypeList*>(*types)->osTypeCount = 1;
    reinterpret_cast<NavTypeList*>(*types)->osType[0] = 'TEXT';
    Seen seen;
    ASSERT_EQ(NavCreateChooseFileDialog(nullptr, reinterpret_cast<NavTypeListHandle>(types), nullptr, nullptr,
                                        RecordingFilter, &seen, &fDialog),
              noErr);
    ASSERT_EQ(NavDialogRun(fDialog), noErr);
    // The type list drops a.doc and .hidden, which have no 'TEXT' type. Sub stays because the list
    // does not apply to folders.
    EXPECT_EQ(offered, (std::vector<std::string>{"Sub/", "b.txt"}));
    // Copied because the next dialog records into the same Seen.
    Seen forChooser = seen;
    NavDialogDispose(fDialog);
    fDialog = nullptr;
    ASSERT_EQ(NavCreateChooseObjectDialog(nullptr, nullptr, nullptr, RecordingFilter, &seen, &fDialog), noErr);
    // Emptied by assignment, so the address already given to the dialog stays good. Done just
    // before the run, so that only this run's filter calls are counted.
    seen = Seen{};
    ASSERT_EQ(NavDialogRun(fDialog), noErr);
    // This dialog takes no type list, so .hidden is back, and a.doc is missing only because the
    // filter refused it.
    EXPECT_EQ(offered, (std::vector<std::string>{".hidden", "Sub/", "b.txt"}));
    // The filter is told which items the Finder hides.
    for (size_t i = 0; i < seen.names.size(); ++i) EXPECT_EQ(seen.visible[i], seen.names[i][0] != '.') << seen.names[i];
    // Four calls for the four items in the folder: a.doc counts although it was refused.
    EXPECT_EQ(seen.names.size(), 4u);
    DisposeHandle(types);
    // Files of other types are never put to the filter.
    std::sort(forChooser.names.begin(), forChooser.names.end());
    EXPECT_EQ(forChooser.names, (std::vector<std::string>{"Sub", "b.txt"}));
}

TEST_F(NavigationServices, AChoiceBecomesTheReplyOrIsRefusedWhenNoUserCouldMakeIt) {
    struct Case {
        const char* what;
        NavDialogOptionFlags flags;
        bool chooseFolder;
        std::vector<std::string> chosen;
        OSStatus status;
    };
    // Each row is an answer and the status the run must give for it. Two files pass only with
    // kNavAllowMultipleFiles, an empty choice never passes, and a file and a folder cannot stand
    // in for each other. A path that does not exist gives fnfErr, not paramErr.
    const Case cases[] = {
        {"two files", kNavAllowMultipleFiles, false, {Path("b.txt"), Path("a.doc")}, noErr},
        {"two without the flag", 0, false, {Path("b.txt"), Path("a.doc")}, paramErr},
        {"nothing", 0, false, {}, paramErr},
        {"a folder as a file", 0, false, {Path("Sub")}, paramErr},
        {"a file as a folder", 0, true, {Path("b.txt")}, paramErr},
        {"a folder", 0, true, {Path("Sub")}, noErr},
        {"a missing file", 0, false, {Path("none")}, fnfErr},
    };
    for (const Case& c : cases) {
        Choose(c.chosen);
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.optionFlags = c.flags;
        // A local reference, as each row makes and disposes its own dialog; fDialog stays null for
        // the tear-down.
        NavDialogRef dialog = nullptr;
        if (c.chooseFolder)
            NavCreateChooseFolderDialog(&options, nullptr, nullptr, nullptr, &dialog);
        else
            NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog);
        EXPECT_EQ(NavDialogRun(dialog), c.status) << c.what;
        NavReplyRecord reply;
        OSStatus replied = NavDialogGetReply(dialog, &reply);
        if (c.status == noErr) {
            EXPECT_EQ(replied, noErr) << c.what;
            EXPECT_EQ(Selection(reply), c.chosen) << c.what;
            // The same noErr covers two actions: choosing a folder is reported as Choose, picking
            // files as Open.
            EXPECT_EQ(NavDialogGetUserAction(dialog), c.chooseFolder ? kNavUserActionChoose : kNavUserActionOpen);
            NavDisposeReply(&reply);
        } else {
            // After a refused answer there is no reply to read, and the dialog reports it just as
            // it does a cancelled one.
            EXPECT_EQ(replied, userCanceledErr) << c.what;
        }
        NavDialogDispose(dialog);
    }
}

TEST_F(NavigationServices, ASaveNamesAFileInAnExistingFolder) {
    struct Case {
        std::string folder;
        std::string name;
        OSStatus status;
        bool replacing;
    };
    // Only the name and folder of the answer vary. b.txt exists from the set-up, so saving over it
    // is allowed and marked as replacing. A folder that does not exist gives dirNFErr, while an
    // empty name or one with a slash gives bdNamErr.
    const Case cases[] = {
        {fFolder.string(), "new.iso", noErr, false},
        {fFolder.string(), "b.txt", noErr, true},
        {Path("none"), "x", dirNFErr, false},
        {fFolder.string(), "", bdNamErr, false},
        {fFolder.string(), "a/b", bdNamErr, false},
    };
    for (const Case& c : cases) {
        fUser.answerWith = [&](const FileDialogRequest& request, FileDialogBrowser&, FileDialogAnswer& answer) {
            // These checks run inside NavDialogRun: the default name must have come through from
            // the creation options and the type from the creation call.
            EXPECT_EQ(request.kind, FileDialogKind::kPutFile);
            EXPECT_EQ(request.defaultName, "Untitled");
            EXPECT_EQ(request.fileType, OSType('hImg'));
            answer.saveFolder = c.folder;
            answer.saveName = c.name;
            return OSStatus(noErr);
        };
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.saveFileName = CFSTR("Untitled");
        NavDialogRef dialog = nullptr;
        ASSERT_EQ(NavCreatePutFileDialog(&options, 'hImg', 'ZAv3', nullptr, nullptr, &dialog), noErr);
        EXPECT_EQ(NavDialogRun(dialog), c.status) << c.name;
        NavReplyRecord reply;
        if (c.status == noErr) {
            ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
            // The selection of a save is the folder alone; the file's name travels apart, in
            // saveFileName.
            EXPECT_EQ(Selection(reply), std::vector<std::string>{fFolder.string()});
            char name[256];
            CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingUTF8);
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(bool(reply.replacing), c.replacing) << c.name;
            NavDisposeReply(&reply);
        }
        NavDialogDispose(dialog);
    }
}

// A program's event routine: adds 'DITL' 3010, sets the box, notes what it is told.
struct CustomArea {
    Handle items = nullptr;
    std::vector<NavEventCallbackMessage> selectors;
    std::vector<EventRecord> events;
    std::vector<SInt16> itemsHit;
    // Starts at -1, which a check box does not hold, so a missing terminate call cannot pass for
    // an unchecked box.
    SInt16 finalValue = -1;
    // The offset of the custom items among the dialog's own: item n of the added list is dialog
    // item firstControl + n.
    UInt16 firstControl = 0;
};

// Plays the program's side of the custom area. It asks for space, adds its items once the dialog
// has started, flips the box on a click and reads it at the end. Every selector is noted before it
// is handled, so the test can check their order.
void CustomEvents(NavEventCallbackMessage selector, NavCBRecPtr cb, void* data) {
    auto* area = static_cast<CustomArea*>(data);
    area->selectors.push_back(selector);
    ControlRef box = nullptr;
    switch (selector) {
    case kNavCBCustomize:
        // Asks for an area 400 wide and 30 high by moving only the right and bottom edges; the top
        // left corner stays where the dialog put it.
        cb->customRect.right = SInt16(cb->customRect.left + 400);
        cb->customRect.bottom = SInt16(cb->customRect.top + 30);
        break;
    case kNavCBStart:
        NavCustomControl(cb->context, kNavCtlAddControlList, area->items);
        // Asked for after the list is added, and kept, because the later terminate call needs it
        // to find the box again.
        NavCustomControl(cb->context, kNavCtlGetFirstControlID, &area->firstControl);
        GetDialogItemAsControl(GetDialogFromWindow(cb->window), SInt16(area->firstControl + 1), &box);
        // The title and value set here are what the policy is expected to see, so the dialog must
        // put its request together after this call.
        SetControlTitleWithCFString(box, CFSTR("Keep aliases"));
        SetControlValue(box, 1);
        break;
    case kNavCBEvent:
        area->events.push_back(*cb->eventData.event);
        area->itemsHit.push_back(cb->eventData.itemHit);
        if (cb->eventData.event->what == mouseDown) {
            // The control is found by the item number that came with the event. The box changes
            // only because this routine flips it, as a program has to do for its own items.
            GetDialogItemAsControl(GetDialogFromWindow(cb->window), cb->eventData.itemHit, &box);
            SetControlValue(box, GetControlValue(box) ? 0 : 1);
        }
        break;
    case kNavCBTerminate:
        GetDialogItemAsControl(GetDialogFromWindow(cb->window), SInt16(area->firstControl + 1), &box);
        area->finalValue = GetControlValue(box);
        break;
    default:
        break;
    }
}

TEST_F(NavigationServices, TheCustomAreaTakesItsItemsWaitingEventsAndAClickOnItsCheckBox) {
    short bundle = -1;
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &bundle), noErr);
    CustomArea area;
    area.items = GetResource('DITL', 3010);
    ASSERT_NE(area.items, nullptr);
    WindowRef program = NewWindow(kDocumentWindowClass, 0, Rect{50, 50, 150, 250});
    ShowWindow(program); // its update event waits in the queue
    // Clears the events left from making and showing the window, so the invalidation below is the
    // only thing waiting when the dialog runs.
    Drain();
    Rect all{0, 0, 10, 10};
    InvalWindowRect(program, &all);
    fUser.answerWith = [&](const FileDialogRequest& request, FileDialogBrowser&, FileDialogAnswer& answer) {
        EXPECT_TRUE(request.hasCheckBox);
        EXPECT_EQ(request.checkBoxTitle, "Keep aliases");
        EXPECT_TRUE(request.checked);
        // The answer starts out with the box as it stands, so a policy that leaves it alone causes
        // no click.
        EXPECT_TRUE(answer.checked);
        // Differs from the current state, which the dialog must turn into a click for the event
        // routine rather than set the value itself.
        answer.checked = false;
        answer.chosen = {Path("b.txt")};
        return OSStatus(noErr);
    };
    ASSERT_EQ(NavCreateChooseObjectDialog(nullptr, CustomEvents, nullptr, nullptr, &area, &fDialog), noErr);
    ASSERT_EQ(NavDialogRun(fDialog), noErr);
    EXPECT_EQ(area.selectors.front(), kNavCBCustomize);
    EXPECT_EQ(area.selectors[1], kNavCBStart);
    EXPECT_EQ(area.selectors.back(), kNavCBTerminate);
    // Exactly two events reach the routine: the update waiting for the program's window, then the
    // click made from the policy's answer.
    ASSERT_EQ(area.events.size(), 2u);
    EXPECT_EQ(area.events[0].what, updateEvt);
    EXPECT_EQ(area.events[0].message, GetWindowEventMessage(program));
    // The policy unchecked the box: one click on the first custom item.
    EXPECT_EQ(area.events[1].what, mouseDown);
    EXPECT_EQ(area.itemsHit[1], area.firstControl + 1);
    // Above zero because the dialog's own items come before the custom ones.
    EXPECT_GT(area.firstControl, 0);
    // The start call set 1 and the single click flipped it to 0; a second click would have brought
    // it back to 1.
    EXPECT_EQ(area.finalValue, 0);
    CloseResFile(bundle);
}

} // namespace
