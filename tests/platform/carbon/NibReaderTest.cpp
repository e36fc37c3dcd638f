// Window descriptions that must be refused whole: each broken fixture holds
// one fault, and the refusal names the file and the line of it, on stderr
// and in the error text, and leaves no window behind.
#include "ModelFixture.h"
#include "NibTestBundle.h"

#include "base/MacErrors.h"
#include "carbon/nib/IBCarbonRuntime.h"

#include <filesystem>
#include "tests/support/TestPaths.h"

namespace {

// Checks which window descriptions load and how the others are refused: the status, the error text
// and, for the broken fixtures, the line on stderr. A fault can show at two stages, when a
// reference is opened and the file is read, or when a window is made and its name and view classes
// are looked up. The tests put a file in the bundle under a name, open it by that name and dispose
// the references they get. Windows are counted after a failed creation to show that none was left
// half made.
int CountWindows() {
    int n = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) ++n;
    return n;
}

// One refusal: a file under broken/, the line it must name and the text that follows. The error
// text and stderr are compared whole with these, so a change of wording in the reader must be made
// here too.
struct BrokenCase {
    const char* fixture;
    int line;
    const char* says;
};

// Each is refused when the reference is made.
const BrokenCase kBrokenFiles[] = {
    {"not-well-formed.xml", 5, "not well-formed XML: Start-end tags mismatch"},
    {"duplicate-id.xml", 7, "the control id 'Item' 1 is already used in this window"},
    {"duplicate-window.xml", 5, "a second window named \"Box\""},
    {"unknown-attribute.xml", 4, "unknown attribute \"colour\" of <view>"},
    {"unknown-element.xml", 4, "<button> cannot stand in <window>"},
    {"short-signature.xml", 4, "\"signature\" is not four printable characters: \"ok \""},
    {"negative-width.xml", 5, "\"width\" is negative: -4"},
    {"unknown-window-class.xml", 4, "unknown window class \"dialog\""},
    {"id-without-signature.xml", 4, "an \"id\" without a \"signature\""},
    {"tab-outside-tab-view.xml", 5, "tabs stand only in a com.apple.HITabView"},
    {"tab-pane-signature.xml", 6, "the signature 'tabs' belongs to tab panes, written as <tab>"},
    {"text-in-window.xml", 3, "text cannot stand in <window>"},
    {"font-after-views.xml", 6, "<font> out of place"},
    {"item-outside-popup.xml", 5, "items stand only in a com.apple.HIPopupButton"},
    {"popup-with-range.xml", 4, "a pop-up button's range is its number of items"},
    {"window-beyond-range.xml", 3, "\"height\" is out of range (1 to 32767): 40000"},
};

class NibReaderTest : public ModelTest {
protected:
    NibTestBundle fBundle;
};

TEST_F(NibReaderTest, EachBrokenFileIsRefusedNamingFileAndLine) {
    for (const BrokenCase& c : kBrokenFiles) {
        SCOPED_TRACE(c.fixture);
        // Every fixture takes its turn under the one name "Broken". This works because a refused
        // file is not kept, so the next open reads the new contents.
        std::string path = fBundle.AddFixture(std::string("broken/") + c.fixture, "Broken");
        std::string where = path + ":" + std::to_string(c.line) + ": ";
        // Starts as something other than null, so the check below shows that a failed open clears
        // the reference.
        IBNibRef ref = reinterpret_cast<IBNibRef>(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(fBundle.Open("Broken", &ref), kIBCarbonRuntimeCantFindNibFile);
        std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ref, nullptr);
        // For the first row this is the path, then ":5: not well-formed XML: Start-end tags
        // mismatch".
        EXPECT_EQ(GetNibErrorText(), where + c.says);
        EXPECT_EQ(stderrText, "kavor: window description " + where + c.says + "\n");
    }
}

TEST_F(NibReaderTest, AnUnregisteredClassRefusesTheWindowAndLeavesNoneBehind) {
    std::string path = fBundle.AddFixture("broken/unknown-class.xml", "Unknown");
    IBNibRef ref = nullptr;
    // Opening succeeds, because a class that nobody registered is no fault in the file; it is
    // found only when the window is made.
    ASSERT_EQ(fBundle.Open("Unknown", &ref), noErr);
    EXPECT_EQ(GetNibErrorText(), "");
    WindowRef window = reinterpret_cast<WindowRef>(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateWindowFromNibNamed(ref, "Box", &window), paramErr);
    std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window, nullptr);
    // The fixture starts with no windows, so a count of zero means the window begun for "Box" is
    // gone as well.
    EXPECT_EQ(CountWindows(), 0);
    std::string says = path + ":6: no view of the class \"org.kavor.test.Nobody\": no such class is registered";
    EXPECT_EQ(GetNibErrorText(), says);
    EXPECT_EQ(stderrText, "kavor: window description " + says + "\n");
    DisposeNibReference(ref);
}

TEST_F(NibReaderTest, AMissingFileOrWindowGivesTheLoadersStatuses) {
    IBNibRef ref = nullptr;
    // Caught only to keep the expected message out of the test output; the wording is checked
    // through GetNibErrorText.
    testing::internal::CaptureStderr();
    EXPECT_EQ(fBundle.Open("Absent", &ref), kIBCarbonRuntimeCantFindNibFile);
    testing::internal::GetCapturedStderr();
    // A file that cannot be read has no line to name, so the path is followed directly by the
    // reason.
    EXPECT_EQ(GetNibErrorText(), fBundle.PathOf("Absent") + ": cannot be read");

    fBundle.Write("One", R"(<windows><window name="Only" class="plain" x="0" y="0" width="10" height="10"/></windows>)");
    ASSERT_EQ(fBundle.Open("One", &ref), noErr);
    WindowRef window = nullptr;
    testing::internal::CaptureStderr();
    // The file is good and only the window is absent, so the status differs from that of a missing
    // file.
    EXPECT_EQ(CreateWindowFromNibNamed(ref, "Other", &window), kIBCarbonRuntimeCantFindObject);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(GetNibErrorText(), fBundle.PathOf("One") + ": no window \"Other\"");
    EXPECT_EQ(CountWindows(), 0);
    DisposeNibReference(ref);
}

TEST_F(NibReaderTest, AFileIsReadOnceAndARefusedOneIsReadAgain) {
    const char* kFirst = R"(<windows><window name="First" class="plain" x="0" y="0" width="10" height="10"/></windows>)";
    const char* kSecond = R"(<windows><window name="Second" class="plain" x="0" y="0" width="10" height="10"/></windows>)";
    fBundle.Write("Kept", kFirst);
    IBNibRef first = nullptr, second = nullptr;
    ASSERT_EQ(fBundle.Open("Kept", &first), noErr);
    fBundle.Write("Kept", kSecond);
    ASSERT_EQ(fBundle.Open("Kept", &second), noErr);
    WindowRef window = nullptr;
    // The file on disk now holds only "Second". Finding "First" shows that the second reference
    // was served from what the first open had read.
    EXPECT_EQ(CreateWindowFromNibNamed(second, "First", &window), noErr);
    if (window) DisposeWindow(window);
    DisposeNibReference(first);
    DisposeNibReference(second);

    // The element is never closed, so this file is refused, and nothing of it may be kept under
    // the name "Mended".
    fBundle.Write("Mended", "<windows>");
    IBNibRef ref = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(fBundle.Open("Mended", &ref), kIBCarbonRuntimeCantFindNibFile);
    testing::internal::GetCapturedStderr();
    fBundle.Write("Mended", kSecond);
    ASSERT_EQ(fBundle.Open("Mended", &ref), noErr);
    // Succeeds only if the corrected file was read afresh after the refusal.
    EXPECT_EQ(CreateWindowFromNibNamed(ref, "Second", &window), noErr);
    if (window) DisposeWindow(window);
    DisposeNibReference(ref);
}

// The program's own descriptions and the good fixtures all load.
TEST_F(NibReaderTest, EveryShippedDescriptionAndGoodFixtureIsAccepted) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"/resources/windows", "/tests/fixtures/windows/good"})
        for (const auto& entry : std::filesystem::directory_iterator(kavortest::SourceDir() + folder))
            if (entry.path().extension() == ".xml") files.push_back(entry.path());
    // Without this, empty folders would let the test pass with nothing tried.
    EXPECT_FALSE(files.empty());
    int n = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        // Each file needs a name of its own: copy_file fails on an existing target, and a
        // description once accepted is kept under its name.
        std::string name = "Shipped" + std::to_string(++n);
        std::filesystem::copy_file(file, fBundle.PathOf(name));
        IBNibRef ref = nullptr;
        // Only the reading is tried, as no window is made; a view class that is not registered
        // would not show here.
        EXPECT_EQ(fBundle.Open(name, &ref), noErr) << GetNibErrorText();
        DisposeNibReference(ref);
    }
}

} // namespace
