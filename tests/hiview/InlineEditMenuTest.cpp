// The Edit menu while a name is edited in place: what it offers, what its
// commands do to the field, and when Paste is refused; and the views that
// cannot be edited in place.
#include "InlineEditFixture.h"

#include "carbon/scrap/Scrap.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"

#include <cstring>
#include <set>

namespace {

// Sends the attachment UpdateMenus and DoCommand, and the field a Paste event of its own, then
// compares what was enabled or what the field now holds. A bartender that collects commands and
// menus in sets stands behind gBartender, beside a clipboard made for the test behind gClipboard.
// PutClip writes the Mac Roman and the Unicode text separately, so a case can make the two
// disagree. The globals go in once the base fixture has its window, and come out after the base
// teardown has killed the edit.
constexpr MenuItemIndex kPasteItem = 5;

// Notes what is enabled; the Edit menu is menu 3 with Paste at item 5.
class RecordingBartender : public CBartender {
public:
    // The title is a Pascal string: the length byte 4, then the four letters.
    RecordingBartender() : CBartender(0, 0, false) { fEdit = NewMenu(3, reinterpret_cast<const UInt8*>("\4Edit")); }
    ~RecordingBartender() override { DisposeMenu(fEdit); }
    void UpdateAllMenus() override {}
    void EnableCmd(long command) override { commands.insert(command); }
    void EnableMenu(short menuID) override { menus.insert(menuID); }
    MenuRef FindMacMenu(short menuID) override { return menuID == 3 ? fEdit : nullptr; }
    // Item 5 of menu 3 gives the paste command and other pairs give 0. PasteFromMenu names this
    // same menu and item in its event.
    long FindCmdNumber(short menuID, short item) override {
        return menuID == 3 && item == kPasteItem ? long(kPasteCommand) : 0L;
    }
    std::set<long> commands;
    std::set<short> menus;
    MenuRef fEdit = nullptr;
};

// Notes the characters it is asked about and refuses digits.
class NoDigitsFilter : public CInlineTextFilter {
public:
    unsigned long ConvertChar(unsigned long c, const TCFString&, const SInlineRefCon*, bool) override {
        // Noted before the digit test, so refused characters are in the list too.
        asked.push_back(c);
        return c >= '0' && c <= '9' ? 0 : c;
    }
    std::vector<unsigned long> asked;
};

void PutClip(const std::string& roman, const std::vector<UniChar>& unicode) {
    // Cleared before the scrap is fetched, because clearing makes an earlier ScrapRef stale.
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    // An empty string leaves its flavor out altogether instead of putting one of length zero.
    if (!roman.empty()) PutScrapFlavor(scrap, 'TEXT', kScrapFlavorMaskNone, Size(roman.size()), roman.data());
    if (!unicode.empty())
        PutScrapFlavor(scrap, 'utxt', kScrapFlavorMaskNone, Size(unicode.size() * sizeof(UniChar)), unicode.data());
}

// One byte becomes one UTF-16 unit, which holds for ASCII alone; other characters are given as
// numbers, like 0x00E9 below.
std::vector<UniChar> Units(const char* ascii) { return std::vector<UniChar>(ascii, ascii + std::strlen(ascii)); }

} // namespace

class InlineEditMenu : public InlineEdit {
protected:
    void SetUp() override {
        InlineEdit::SetUp();
        ClearCurrentScrap();
        fClipboard = std::make_unique<CClipboard>(false);
        gClipboard = fClipboard.get();
        gBartender = &fBartender;
    }
    void TearDown() override {
        // The base goes first: it kills the edit, which may still turn to the bartender or the
        // clipboard. gClipboard is then nulled before its object is freed, so it never dangles.
        InlineEdit::TearDown();
        gBartender = nullptr;
        gClipboard = nullptr;
        fClipboard.reset();
        ClearCurrentScrap();
    }

    std::set<long> EnabledWhileEditing(CInlineTextAttachment* attachment) {
        // Emptied first so that the result holds this one update; the set of menus is left to add
        // up.
        fBartender.commands.clear();
        attachment->UpdateMenus();
        return fBartender.commands;
    }

    // Paste as the Edit menu sends it to the field.
    OSStatus PasteFromMenu() {
        HICommand command{};
        // Marks the menu reference and item index below as filled in.
        command.attributes = kHICommandFromMenu;
        command.commandID = kHICommandPaste;
        command.menu.menuRef = fBartender.fEdit;
        command.menu.menuItemIndex = kPasteItem;
        TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
        event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
        // Sent straight to the field, past the event queue, so the paste is done or refused on
        // return.
        return SendEventToEventTarget(event, fClient.GetInlineEditText().GetEventTarget());
    }

    std::unique_ptr<CClipboard> fClipboard;
    RecordingBartender fBartender;
};

TEST_F(InlineEditMenu, TheMenuServesTheFieldOnlyWhileItIsOpen) {
    CInlineTextAttachment* attachment = Attach();
    EXPECT_EQ(EnabledWhileEditing(attachment).count(kSelectAllCommand), 0u);
    OpenEdit();
    EXPECT_EQ(fBartender.menus.count(3), 1u);
    std::set<long> enabled = EnabledWhileEditing(attachment);
    // With nothing selected there is no Cut, Copy or Clear, and the scrap emptied in SetUp leaves
    // Paste out.
    EXPECT_EQ(enabled, (std::set<long>{kUndoCommand, kSelectAllCommand}));
    attachment->DoCommand(kSelectAllCommand);
    enabled = EnabledWhileEditing(attachment);
    EXPECT_EQ(enabled, (std::set<long>{kUndoCommand, kCutCommand, kCopyCommand, kClearCommand, kSelectAllCommand}));
    attachment->DoCommand(kClearCommand);
    EXPECT_EQ(FieldText(), "");
    PutClip("Disc", Units("Disc"));
    EXPECT_EQ(EnabledWhileEditing(attachment).count(kPasteCommand), 1u);
    attachment->DoCommand(kPasteCommand);
    EXPECT_EQ(FieldText(), "Disc");
}

// Both the Mac Roman and the Unicode text must pass: no line ends, nothing
// the filter would change.
TEST_F(InlineEditMenu, PasteIsOfferedOnlyForAClipThatPasses) {
    CInlineTextAttachment* attachment = Attach(-1, new NoDigitsFilter);
    OpenEdit();
    const struct {
        const char* roman;
        const char* unicode;
        bool offered;
    } kClips[] = {
        {"Disc", "Disc", true},   {"Di\rsc", "Disc", false}, {"Disc", "Di\nsc", false},
        {"Disc", "", false},      {"", "Disc", false},       {"Disc 2", "Disc", false},
        {"Disc", "Disc 2", false},
    };
    for (const auto& clip : kClips) {
        SCOPED_TRACE(std::string(clip.roman) + "|" + clip.unicode);
        PutClip(clip.roman, Units(clip.unicode));
        // An empty string in a row means a missing flavor, so one flavor alone is not enough for
        // Paste.
        EXPECT_EQ(EnabledWhileEditing(attachment).count(kPasteCommand), clip.offered ? 1u : 0u);
    }
}

TEST_F(InlineEditMenu, HighMacRomanBytesReachTheFilterSignExtended) {
    auto* filter = new NoDigitsFilter;
    Attach(-1, filter);
    OpenEdit();
    PutClip("A\x8E", {'A', 0x00E9});
    EXPECT_TRUE(IsTextClipValid(filter, TCFString("Track"), nullptr));
    // The Roman bytes are asked about first, then the Unicode units. 0x8E as a signed char is
    // -114, which is 0xFF8E in 16 bits; the same letter comes as 0x00E9 from the Unicode text.
    EXPECT_EQ(filter->asked, (std::vector<unsigned long>{'A', 0xFF8E, 'A', 0x00E9}));
}

TEST_F(InlineEditMenu, APasteFromTheMenuThatWouldNotPassBeepsAndPastesNothing) {
    Attach(-1, new NoDigitsFilter);
    OpenEdit();
    PutClip("Disc 2", Units("Disc 2"));
    UInt32 beeps = HeadlessPresenter::BeepCount();
    // A refused paste still answers noErr, that is, handled; the unchanged text and the beep tell
    // it from a real one.
    EXPECT_EQ(PasteFromMenu(), noErr);
    EXPECT_EQ(FieldText(), "Track");
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    PutClip("Disc", Units("Disc"));
    EXPECT_EQ(PasteFromMenu(), noErr);
    EXPECT_EQ(FieldText(), "TrackDisc");
}

// A view with no line height to read cannot be made editable.
TEST_F(InlineEditMenu, AViewWithoutALineHeightIsRefused) {
    Rect bounds{80, 30, 100, 130};
    ControlRef button = nullptr;
    ASSERT_EQ(CreatePushButtonControl(fWindow, &bounds, CFSTR("OK"), &button), noErr);
    SInlineParams params;
    params.client = &fClient;
    params.filter = new NoDigitsFilter; // goes with the refusal
    try {
        CInlineText(CHIView(button), params, false);
        ADD_FAILURE() << "no refusal";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 'asrt');
    }
    // The refusal must leave no attachment behind on the button.
    EXPECT_EQ(CInlineTextAttachment::FindOn(CHIView(button)), nullptr);
}
