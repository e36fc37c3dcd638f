// The program's file dialogs, answered by a scripted user who looks into a
// scratch folder: what the user is shown, what the caller gets back, and the
// three rules every dialog keeps (program in front, no drops, windows
// inactive behind it but still redrawn).
#include "src/framework/navigation/UNavigation.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/processes/FrontProcess.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/navigation/CFileFilter.h"
#include "src/framework/navigation/CFolderFilter.h"
#include "src/framework/navigation/CMinFileSizeFilter.h"
#include "src/framework/navigation/CNavEventHandler.h"
#include "src/framework/navigation/CNavFileFilterForStandard.h"
#include "src/framework/navigation/CStandardFileFilter.h"
#include "src/framework/navigation/LFileTypeList.h"
#include "src/framework/navigation/StDropAreaSuppressDrops.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the program: it keeps the documents it is asked to open and counts the keys that
// reach it, so a test can tell whether a dialog let a key through.
class TestApplication : public CApplication {
public:
    void CreateDocument() override {}
    void DoKeyDown(char, Byte, EventRecord*) override { ++keys; }
    void OpenDocument(const TFSSpec& spec) override { opened.push_back(spec); }
    int keys = 0;
    std::vector<TFSSpec> opened;
};

// Answers each file dialog with a function; keeps the requests and what it
// was shown of the scratch folder.
class FileUser : public InteractionPolicy {
public:
    // An alert is answered with its refusal item, so none can hold up a test.
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
    OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser& browser,
                              FileDialogAnswer& answer) override {
        // The request is kept before the answer is worked out, so requests.back() is the latest
        // dialog even when it is cancelled or fails.
        requests.push_back(request);
        // Only the last dialog's list is kept, while requests grows over the whole test.
        offered.clear();
        for (const FileDialogItem& item : browser.ItemsOf(folder)) offered.push_back(item.name);
        return answerWith ? answerWith(request, answer) : OSStatus(userCanceledErr);
    }
    std::string folder;
    // Empty means that the user cancels; tests set it to nullptr for that.
    std::function<OSStatus(const FileDialogRequest&, FileDialogAnswer&)> answerWith;
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> offered;
};

// Its draw count shows whether a window behind a dialog is still being redrawn.
class CountingPane : public CPane {
public:
    CountingPane(CView* enclosure) : CPane(enclosure, enclosure, 100, 100, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY) {}
    void Draw(Rect*) override { ++draws; }
    int draws = 0;
};

// Each test gets a fresh application and scratch folder, with fUser installed as the interaction
// policy. A test first sets the answer with Choose, SaveAs or its own function, then calls
// UNavigation, and at last compares the result with the kept request and the offered names.
class NavigationDialogs : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<TestApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        fFolder = fs::temp_directory_path() / ("kavor-navdialogs-" + std::to_string(::getpid()));
        fs::create_directories(fFolder / "Sub");
        // Each file holds its own name, so they are only a few bytes long; the size filter's test
        // relies on that for the files it does not resize.
        for (const char* name : {"f1", "f2", "f3", "f4", "f5", ".hidden"}) std::ofstream(fFolder / name) << name;
        // Must be set before the first dialog, since the offered names are read from this folder.
        fUser.folder = fFolder.string();
        SetInteractionPolicy(&fUser);
    }
    void TearDown() override {
        // The policy points at a member of this fixture, so it is taken out before that member
        // goes. The application is then destroyed while its resource file is still open.
        SetInteractionPolicy(nullptr);
        fApplication.reset();
        CloseResFile(fResources);
        fs::remove_all(fFolder);
        ModelTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (fFolder / name).string(); }
    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }

    // Sets the answer to these names in this order. They are not checked for existence, so a test
    // can also choose a file that is not there.
    void Choose(std::vector<std::string> names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(Path(name));
        // The paths are copied into the function, which runs only later, when the local vector is
        // gone.
        fUser.answerWith = [paths](const FileDialogRequest&, FileDialogAnswer& answer) {
            answer.chosen = paths;
            return OSStatus(noErr);
        };
    }

    // A save answer is a folder and a name kept apart, not a list of chosen paths; the file need
    // not exist.
    void SaveAs(const std::string& name) {
        std::string folder = fFolder.string();
        fUser.answerWith = [folder, name](const FileDialogRequest&, FileDialogAnswer& answer) {
            answer.saveFolder = folder;
            answer.saveName = name;
            return OSStatus(noErr);
        };
    }

    CWindow* Window() {
        auto* director = new CDirector(fApplication.get());
        WindowRef macWindow = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{60, 100, 260, 400});
        auto* window = new CWindow;
        window->IWindowFromRef(macWindow, false, gDesktop, director);
        director->SetWindow(window);
        window->Select();
        // Several turns of the event loop let the window's pending events be handled before the
        // test looks at it.
        for (int pass = 0; pass < 4; ++pass) fApplication->Process1Event();
        return window;
    }

    static std::vector<TFSSpec> Specs(std::initializer_list<TFSSpec> specs) { return specs; }

    short fResources = -1;
    std::unique_ptr<TestApplication> fApplication;
    fs::path fFolder;
    FileUser fUser;
};

// Contains 0x80, the bit that allows several files. AskOpenOneFile must take it out, which leaves
// 0x25.
constexpr unsigned long kSeveralFiles = 0xA5;

TEST_F(NavigationDialogs, SeveralFilesComeInTheOrderChosenUpToTheMaximum) {
    struct Case {
        long maximum;
        std::vector<std::string> expected;
    };
    // Five files are chosen each time. A maximum of 2 keeps the first two, 0 sets no limit, and 9
    // is more than there are, so all five come back.
    const Case cases[] = {{2, {"f5", "f3"}}, {0, {"f5", "f3", "f1", "f2", "f4"}}, {9, {"f5", "f3", "f1", "f2", "f4"}}};
    for (const Case& c : cases) {
        Choose({"f5", "f3", "f1", "f2", "f4"});
        // Starts with an entry that was not chosen, to show that the call replaces the list and
        // does not add to it.
        std::vector<TFSSpec> out{Spec("Sub")};
        ASSERT_TRUE(UNavigation::AskChooseAnyFiles(out, nullptr, kSeveralFiles, nullptr, nullptr, c.maximum));
        std::vector<TFSSpec> expected;
        for (const std::string& name : c.expected) expected.push_back(Spec(name));
        EXPECT_EQ(out, expected) << c.maximum;
    }
    fUser.answerWith = nullptr;
    std::vector<TFSSpec> out{Spec("f1")};
    EXPECT_FALSE(UNavigation::AskChooseAnyFiles(out, nullptr, kSeveralFiles, nullptr, nullptr, 2));
    // A cancel empties the list too, so a caller cannot count on its old contents.
    EXPECT_TRUE(out.empty());
}

// Hides the files whose names end in 4.
class NoFours : public CStandardFileFilter {
public:
    // True means hide. It looks at the last character, so the name must not be empty.
    bool FilterFile(const TFSSpec& spec) override {
        char name[256];
        return std::string(spec.GetName().UTF8(sizeof name - 1, name)).back() == '4';
    }
    // False keeps every folder in view, which is why "Sub" is still offered with this filter.
    bool FilterFolder(const TFSSpec&) override { return false; }
};

TEST_F(NavigationDialogs, FiltersDecideWhatTheUserIsShown) {
    using Names = std::vector<std::string>;
    CFolderFilter folders;
    CFileFilter filesAndInvisibles(true);
    NoFours noFours;
    CNavFileFilterForStandard standard(noFours);
    struct Case {
        const char* what;
        CNavigationFilter* filter;
        Names offered;
    };
    // The names are compared in order: by character code the dot comes before "S", and "S" before
    // "f".
    const Case cases[] = {
        {"no filter: no invisibles", nullptr, {"Sub", "f1", "f2", "f3", "f4", "f5"}},
        {"folders only", &folders, {"Sub"}},
        {"files, invisible ones too", &filesAndInvisibles, {".hidden", "Sub", "f1", "f2", "f3", "f4", "f5"}},
        {"a standard filter's", &standard, {".hidden", "Sub", "f1", "f2", "f3", "f5"}},
    };
    for (const Case& c : cases) {
        TFSSpec out;
        // The result is not looked at, because no answer is set and the dialog is cancelled. The
        // offered names are gathered before that.
        UNavigation::AskChooseObject(out, 0, nullptr, c.filter, nullptr, false);
        EXPECT_EQ(fUser.offered, c.offered) << c.what;
        // This pointer is shared by all dialogs, so it has to be null again after each one, a
        // cancelled one included.
        EXPECT_EQ(CNavigationFilter::sCurrentFilter, nullptr) << "left behind by " << c.what;
    }
    // Opening one file of some types asks for no filter and never for several.
    LFileTypeList any;
    TFSSpec out;
    Choose({"f2"});
    ASSERT_TRUE(UNavigation::AskOpenOneFile(out, any, kSeveralFiles));
    EXPECT_EQ(out, Spec("f2"));
    EXPECT_EQ(fUser.requests.back().flags, kSeveralFiles & ~0x80ul);
    // An invisible file is offered here, while AskChooseObject with a null filter left it out: the
    // two calls treat a missing filter differently.
    EXPECT_EQ(fUser.offered.front(), ".hidden");
}

TEST_F(NavigationDialogs, ADefaultLocationOpensTheDialogInItsFolderSelectedWhenAsked) {
    for (bool select : {true, false}) {
        TFSSpec location = Spec("f2");
        TFSSpec out;
        UNavigation::AskChooseAnyFile(out, nullptr, 0xA5, nullptr, nullptr, &location, select);
        // The location is a file, so the dialog opens in the folder that holds it.
        EXPECT_EQ(fUser.requests.back().defaultLocation, fFolder.string());
        // The flags passed in lack 0x400, so the bit can only come from the select argument.
        EXPECT_EQ((fUser.requests.back().flags & 0x400) != 0, select);
    }
    TFSSpec folder = Spec("Sub");
    TFSSpec out;
    UNavigation::AskChooseObject(out, 0x400, nullptr, nullptr, &folder, false);
    // Here the location is itself a folder, and the dialog opens inside it, not in its parent.
    EXPECT_EQ(fUser.requests.back().defaultLocation, Path("Sub"));
    // The caller passed 0x400 but asked for no selection, so the bit is taken out again.
    EXPECT_EQ(fUser.requests.back().flags, 0u);
}

TEST_F(NavigationDialogs, SaveDialogsLeaveTheTypePopUpOutUnlessStationeryIsAllowed) {
    struct Case {
        long flags;
        UInt32 runsWith;
    };
    // Bit 0x1 is added only when 0x20 is missing: 0xC4 lacks it and becomes 0xC5, while 0x20 stays
    // as it is. In the last case the caller set 0x1 himself, and it is kept.
    const Case cases[] = {{0, 0x1}, {0x20, 0x20}, {0xC4, 0xC5}, {0x21, 0x21}};
    for (const Case& c : cases) {
        SaveAs("f3");
        TFSSpec out;
        // Starts as the opposite of the expected answer, so the call has to write it. The name
        // "f3" exists on disk, hence replacing.
        bool replacing = false;
        ASSERT_TRUE(UNavigation::AskSaveFile(TCFString("Save as"), TCFString("Disc"), 'hImg', out, &replacing, c.flags));
        const FileDialogRequest& request = fUser.requests.back();
        EXPECT_EQ(request.flags, c.runsWith) << c.flags;
        EXPECT_EQ(request.kind, FileDialogKind::kPutFile);
        EXPECT_EQ(request.title, "Save as");
        EXPECT_EQ(request.defaultName, "Disc");
        EXPECT_EQ(out, Spec("f3"));
        EXPECT_TRUE(replacing);
    }
    SaveAs("new.iso");
    TFSSpec out;
    bool replacing = true;
    ASSERT_TRUE(UNavigation::AskSaveFile(TCFString("Save as"), TCFString("Disc"), 'hImg', out, &replacing, 0));
    // The chosen place comes back although no such file exists yet.
    EXPECT_EQ(out, Spec("new.iso"));
    EXPECT_FALSE(replacing);
}

TEST_F(NavigationDialogs, TheCheckBoxShowsTheCallersBooleanAndGivesBackTheUsersChoice) {
    bool checked = true;
    // The expectations in here run while the dialog is up; the lines after the call check what
    // came back.
    fUser.answerWith = [&](const FileDialogRequest& request, FileDialogAnswer& answer) {
        EXPECT_TRUE(request.hasCheckBox);
        EXPECT_EQ(request.checkBoxTitle, "Keep aliases");
        EXPECT_TRUE(request.checked);
        answer.checked = false; // one click on the box
        answer.chosen = {Path("f1")};
        return OSStatus(noErr);
    };
    TFSSpec out;
    ASSERT_TRUE(UNavigation::SingleCheckAskChooseAnyFile(out, checked, TCFString("Keep aliases"), nullptr, nullptr,
                                                         nullptr, 0));
    // The box began checked and the user cleared it, so the change reaches the caller's variable.
    EXPECT_FALSE(checked);
    EXPECT_EQ(out, Spec("f1"));

    // Left alone, the box keeps the caller's state; the save always runs with 0x10A5.
    checked = false;
    std::string folder = fFolder.string();
    fUser.answerWith = [&](const FileDialogRequest& request, FileDialogAnswer& answer) {
        EXPECT_FALSE(request.checked);
        answer.saveFolder = folder;
        // The answer leaves the check box untouched, unlike the one before.
        answer.saveName = "image.iso";
        return OSStatus(noErr);
    };
    ASSERT_TRUE(UNavigation::SingleCheckAskSaveFile(TCFString("Save"), TCFString("image"), 'hImg', out,
                                                    TCFString("Scramble"), checked, nullptr, 0));
    EXPECT_FALSE(checked);
    EXPECT_EQ(fUser.requests.back().flags, 0x10A5u);
    EXPECT_EQ(fUser.requests.back().checkBoxTitle, "Scramble");
    EXPECT_EQ(out, Spec("image.iso"));

    // Several objects with the box: cancelled, the boolean stays as it was.
    checked = true;
    fUser.answerWith = nullptr;
    std::vector<TFSSpec> objects{Spec("f1")};
    // The list is emptied by the cancel, as in AskChooseAnyFiles, but the boolean keeps the
    // caller's value.
    EXPECT_FALSE(UNavigation::SingleCheckAskChooseObjects(objects, checked, TCFString("Keep aliases"), 0x12A5,
                                                          nullptr, nullptr, 0));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(objects.empty());
}

TEST_F(NavigationDialogs, OnlyTheHandlersOwnItemsAreCustomItems) {
    // With -1 for both sizes, the handler for list 3010 ends up 400 by 30 with one item.
    CNavEventHandler handler(3010, -1, -1);
    EXPECT_EQ(handler.GetWidth(), 400);
    EXPECT_EQ(handler.GetHeight(), 30);
    EXPECT_EQ(handler.GetNumCustomItems(), 1);
    NavDialogRef dialog = nullptr;
    // A dialog has to exist, because the numbers of the handler's items depend on it.
    ASSERT_EQ(NavCreateChooseObjectDialog(nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
    NavCBRec cb;
    cb.context = dialog;
    cb.window = NavDialogGetWindow(dialog);
    // Turns item 1 of the handler's own list into its number within the dialog. The result is
    // above 1 because the dialog's own items come first.
    UInt16 first = CNavEventHandler::IDinDITLtoIDinNavDialog(&cb, 1);
    EXPECT_GT(first, 1);
    EXPECT_EQ(handler.IsCustomItem(&cb, first), 1);
    EXPECT_EQ(handler.IsCustomItem(&cb, UInt16(first + 1)), 0); // just after the last one
    // With one custom item the range is exactly one number long, so both neighbours must be
    // refused.
    EXPECT_EQ(handler.IsCustomItem(&cb, UInt16(first - 1)), 0);
    NavDialogDispose(dialog);
    // List 0 means no custom items, whatever size is given.
    CNavEventHandler none(0, 10, 20);
    EXPECT_EQ(none.GetNumCustomItems(), 0);
}

TEST_F(NavigationDialogs, WhileADialogIsUpDropsAreRefusedAndTheWindowsBehindAreInactiveButRedrawn) {
    CWindow* window = Window();
    auto* pane = new CountingPane(window);
    // Lets the new pane's first drawing happen now, so it is not counted as a redraw during a
    // dialog.
    for (int pass = 0; pass < 4; ++pass) fApplication->Process1Event();
    ASSERT_TRUE(window->IsActive());
    // With the program behind, each dialog has to ask for the front; two runs give the two extra
    // requests checked at the end.
    SetApplicationInFront(false);
    UInt32 forwardRequests = FrontProcessRequests();
    for (int run = 0; run < 2; ++run) { // the standard event routine, then a custom area's
        int drawsBefore = pane->draws;
        // Leaves the pane waiting to be redrawn when the dialog opens, so the draw count must rise
        // before the call returns.
        pane->Refresh();
        HeadlessPresenter::PressKey(0x00); // 'a': the dialog's, not the program's
        // Both start at the values that would fail, so the test cannot pass unless the answer
        // function really ran.
        bool suppressing = false, active = true;
        // Reads the state from inside the dialog, since drops and the window's activity are back
        // to normal once the call returns.
        fUser.answerWith = [&](const FileDialogRequest&, FileDialogAnswer&) {
            suppressing = StDropAreaSuppressDrops::IsSuppressing();
            active = window->IsActive();
            return OSStatus(userCanceledErr);
        };
        TFSSpec out;
        bool checked = false;
        bool chosen = run == 0 ? UNavigation::AskChooseAnyFile(out, nullptr, 0, nullptr, nullptr, nullptr, false)
                               : UNavigation::SingleCheckAskChooseAnyFile(out, checked, TCFString("Box"), nullptr,
                                                                          nullptr, nullptr, 0);
        EXPECT_FALSE(chosen);
        EXPECT_TRUE(suppressing) << run;
        EXPECT_FALSE(active) << run;
        EXPECT_GT(pane->draws, drawsBefore) << run;
        // The dialog was cancelled, so this also shows that refusing drops ends without a choice
        // being made.
        EXPECT_FALSE(StDropAreaSuppressDrops::IsSuppressing());
        EXPECT_TRUE(window->IsActive());
    }
    // A key was pressed before each of the two dialogs, and neither reached the program
    // afterwards.
    EXPECT_EQ(fApplication->keys, 0);
    EXPECT_EQ(FrontProcessRequests(), forwardRequests + 2);
    // This state belongs to the whole process, not to the fixture, so it is put back by hand.
    SetApplicationInFront(true);
}

TEST_F(NavigationDialogs, ACancelAnswersFalseAndOtherFailuresAreThrown) {
    TFSSpec folder;
    long folderID = 0;
    // No answer is set yet, so the user cancels, which is reported as false and not as an
    // exception.
    EXPECT_FALSE(UNavigation::AskChooseFolder(folder, folderID, 0x10A5, nullptr));
    fUser.answerWith = [](const FileDialogRequest&, FileDialogAnswer&) { return OSStatus(ioErr); };
    try {
        UNavigation::AskChooseFolder(folder, folderID, 0x10A5, nullptr);
        // Reached only if the call returned; without it a swallowed error would pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), ioErr);
    }
    Choose({"f9"}); // not there
    TFSSpec out;
    // The dialog itself succeeds here; the failure comes from the chosen file not existing.
    EXPECT_THROW(UNavigation::AskChooseAnyFile(out, nullptr, 0, nullptr, nullptr, nullptr, false), LException);
    Choose({"Sub"});
    TCFString title("Where to?");
    ASSERT_TRUE(UNavigation::AskChooseFolder(folder, folderID, 0x10A5, &title));
    EXPECT_EQ(folder, Spec("Sub"));
    // The folder's ID comes back beside its spec. Both sides are compared as 32-bit unsigned
    // values, whatever the width of long.
    EXPECT_EQ(UInt32(folderID), Spec("Sub").GetNodeID());
    EXPECT_EQ(fUser.requests.back().kind, FileDialogKind::kChooseFolder);
    EXPECT_EQ(fUser.requests.back().title, "Where to?");
}

TEST_F(NavigationDialogs, TheMinimumSizeFilterWeighsTheWholeLengthAndRefusesWhatItCannotRead) {
    fs::resize_file(fFolder / "f1", 100);
    // 4 GiB and 10 bytes: its low 32 bits alone would say 10 bytes.
    fs::resize_file(fFolder / "f2", (UInt64(1) << 32) + 10);
    // A pipe exists under its name but is no regular file, so it is refused even with a minimum of
    // 0.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        long minimum;
        bool accepted;
    };
    // The minimum is inclusive: 100 bytes pass at 100 and fail at 101. The file over 4 GiB passes
    // even at the largest signed 32-bit minimum. A negative minimum lets an ordinary file through,
    // which an unsigned comparison would not.
    const Case cases[] = {
        {"f1", 100, true},     {"f1", 101, false}, {"f2", 39064, true}, {"f2", 0x7FFFFFFF, true},
        {"pipe", 0, false},    {"none", 0, false}, {"f1", -5, true},
    };
    for (const Case& c : cases) {
        CMinFileSizeFilter filter(c.minimum);
        EXPECT_EQ(filter.FileAccepted(Spec(c.name), FInfo{}), c.accepted) << c.name << " " << c.minimum;
    }
    // In a dialog it narrows what the user is shown.
    CMinFileSizeFilter atLeast(39064);
    TFSSpec out;
    UNavigation::AskChooseAnyFile(out, nullptr, 0xA5, nullptr, &atLeast, nullptr, false);
    // The folder stays although it has no length to weigh; of the files only the one over 4 GiB is
    // long enough.
    EXPECT_EQ(fUser.offered, (std::vector<std::string>{"Sub", "f2"}));
}

TEST_F(NavigationDialogs, AStandardFilterRefusesNothingItCannotFindOnDisk) {
    NoFours noFours;
    CNavFileFilterForStandard filter(noFours);
    // ObjectFilter answers true for show. A null item is not shown.
    EXPECT_FALSE(filter.ObjectFilter(nullptr, nullptr, nullptr, 0));
    AEDesc text{typeNull, nullptr};
    ASSERT_EQ(AECreateDesc(typeChar, "x", 1, &text), noErr);
    // A descriptor that holds text names no file for the standard filter to judge, so the item is
    // shown.
    EXPECT_TRUE(filter.ObjectFilter(&text, nullptr, nullptr, 0));
    AEDisposeDesc(&text);
    FSRef ref;
    ASSERT_TRUE(Spec("f4").GetFSRef(ref));
    AEDesc item{typeNull, nullptr};
    ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &item), noErr);
    // NoFours says true to hide "f4", and the adapter turns that into false, since the two filters
    // answer in opposite senses.
    EXPECT_FALSE(filter.ObjectFilter(&item, nullptr, nullptr, 0));
    AEDisposeDesc(&item);
    ASSERT_TRUE(Spec("f5").GetFSRef(ref));
    ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &item), noErr);
    fs::remove(fFolder / "f5"); // the reference now names nothing
    // The reference was made while the file existed; once the file is gone the item is not shown,
    // though its name would have passed NoFours.
    EXPECT_FALSE(filter.ObjectFilter(&item, nullptr, nullptr, 0));
    AEDisposeDesc(&item);
    ASSERT_TRUE(Spec("f3").GetFSRef(ref));
    ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &item), noErr);
    // A file that exists and passes the inner filter is shown, so the false answers above do not
    // come from the descriptor's type.
    EXPECT_TRUE(filter.ObjectFilter(&item, nullptr, nullptr, 0));
    AEDisposeDesc(&item);
}

// Open (command 3) asks for one file with the open dialog's flags and opens
// what was chosen; a cancel opens nothing.
TEST_F(NavigationDialogs, TheOpenCommandOpensTheOneFileChosen) {
    Choose({"f2"});
    // The command runs the dialog and then hands the chosen file to OpenDocument, where
    // TestApplication keeps it.
    fApplication->DoCommand(kOpenCommand);
    ASSERT_EQ(fApplication->opened.size(), 1u);
    EXPECT_TRUE(fApplication->opened[0] == Spec("f2"));
    ASSERT_FALSE(fUser.requests.empty());
    // The dialog must not offer several files, because just one is opened.
    EXPECT_EQ(fUser.requests.back().flags & kNavAllowMultipleFiles, 0u);

    fUser.answerWith = nullptr;
    fApplication->DoCommand(kOpenCommand);
    // Still the one document from the first command: the cancel added nothing.
    EXPECT_EQ(fApplication->opened.size(), 1u);
}

} // namespace
