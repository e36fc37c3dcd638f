// One line of editable Unicode text: the text and its selection kept here,
// drawn on white inside the theme's text frame, with the focus ring, the
// selection and the insertion point while focused.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"
#include "carbon/controls/Controls.h"
#include "carbon/menus/Menus.h"
#include "carbon/scrap/Scrap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr UniChar kBullet = 0x2022;
// Room for the focus ring (3) and the frame (1) around the text.
constexpr CGFloat kTextInset = 4;
constexpr CGFloat kTextMargin = 2;

enum : UInt8 {
    kHomeChar = 0x01,
    kEnterChar = 0x03,
    kEndChar = 0x04,
    kBackspaceChar = 0x08,
    kTabChar = 0x09,
    kReturnChar = 0x0D,
    kEscapeChar = 0x1B,
    kLeftArrowChar = 0x1C,
    kRightArrowChar = 0x1D,
    kUpArrowChar = 0x1E,
    kDownArrowChar = 0x1F,
    kDeleteChar = 0x7F,
};

// Every edit takes the same route: keys, commands and clicks settle a selection with Select or
// MoveTo, and Replace then swaps the selected characters for new ones. Drawing, hit finding and
// the optimal size all measure through ShownText and OffsetOf, so a password is measured by its
// bullets while fText keeps the real characters. The selection must stay within fText with its
// start no later than its end, because Replace, DrawSelection and CopySelection use it without
// checking.
class EditUnicodeTextView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new EditUnicodeTextView(view); }
    // Set just after creation, so no redraw is asked for here. It changes what ShownText gives and
    // which data tags and commands are answered, not the text kept.
    void SetPassword(bool password) { fPassword = password; }

protected:
    // These flags go with SetFocusPart and Track: a click first gives the view the focus and then
    // tracks, which places the insertion point.
    UInt32 Features() const override {
        return StandardView::Features() | kControlSupportsFocus | kControlGetsFocusOnClick | kControlHandlesTracking;
    }

    void Draw(CGContextRef context, CGRect bounds) override {
        CGRect box = CGRectInset(bounds, kTextInset, kTextInset);
        // An inset larger than the rectangle gives the null rectangle: a view 6 points wide would
        // leave 6 - 8 = -2 for the text, so nothing is drawn.
        if (CGRectIsNull(box)) return;
        bool active = IsActiveAndEnabled();
        CGContextSaveGState(context);
        CGContextSetGrayFillColor(context, 1, 1);
        CGContextFillRect(context, box);
        HIThemeFrameDrawInfo frame{0, kHIThemeFrameTextFieldSquare, active ? kThemeStateActive : kThemeStateInactive,
                                   fFocused && active};
        // The frame and the ring lie outside the box, so they have to be drawn before the clip to
        // the box below, which would cut them away.
        HIThemeDrawFrame(&box, &frame, context, kHIThemeOrientationNormal);
        CGContextClipToRect(context, box);
        // Drawn before the text so that the highlight lies beneath the characters. It shows under
        // the same condition as the focus ring.
        if (fFocused && active) DrawSelection(context, box);
        CFStringRef shown = ShownText(0, fText.size());
        CGRect line = CGRectMake(CGRectGetMinX(box) + kTextMargin, CGRectGetMinY(box),
                                 CGRectGetWidth(box) - 2 * kTextMargin, CGRectGetHeight(box));
        DrawLabel(context, shown, line, Font(), active ? kThemeStateActive : kThemeStateInactive,
                  kHIThemeTextHorizontalFlushLeft, kHIThemeTextTruncationNone);
        CFRelease(shown);
        CGContextRestoreGState(context);
    }

    // The margin kept for the ring belongs to the part too. A click there still works, since Track
    // takes the nearest place even when the point lies left of the text.
    ControlPartCode HitTest(CGPoint where) override {
        return CGRectContainsPoint(Bounds(), where) ? ControlPartCode(kControlEditTextPart) : ControlPartCode(kControlNoPart);
    }

    // The click puts the insertion point at the nearest place between
    // characters.
    OSStatus Track(EventRef event, ControlPartCode* outPart) override {
        HIPoint where{};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
        // From here on x is measured from the text's left edge, as OffsetOf measures: 4 + 2 = 6
        // points in from the view's edge, the same place where Draw starts the line.
        CGFloat x = where.x - (CGRectGetMinX(Bounds()) + kTextInset + kTextMargin);
        size_t best = 0;
        CGFloat bestDistance = -1;
        // The loop includes the place after the last character, and with no text it runs once and
        // gives 0. With places at 0, 7 and 14 and x at 10 the distances are 10, 3 and 4, so the
        // click lands at index 1.
        for (size_t i = 0; i <= fText.size(); ++i) {
            CGFloat distance = std::abs(OffsetOf(i) - x);
            // The negative start value makes index 0 the first candidate. The strict comparison
            // gives a tie to the earlier place.
            if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
        }
        Select(best, best);
        *outPart = kControlEditTextPart;
        return noErr;
    }

    // Coming in by Tab selects everything; a click keeps the selection until
    // its tracking places the insertion point.
    OSStatus SetFocusPart(ControlPartCode part, Boolean, ControlPartCode* outActual) override {
        bool focused = part != kControlFocusNoPart;
        if (part == kControlFocusNextPart || part == kControlFocusPrevPart) Select(0, fText.size());
        // Compared before fFocused changes. Select alone would not be enough: in an empty field,
        // tabbing in leaves the selection at 0 to 0, and only this call makes the ring appear.
        if (focused != fFocused) Invalidate();
        fFocused = focused;
        *outActual = focused ? ControlPartCode(kControlEditTextPart) : ControlPartCode(kControlFocusNoPart);
        return noErr;
    }

    OSStatus TextInput(EventRef event) override {
        if (!fFocused) return eventNotHandledErr;
        EventRef key = nullptr;
        UInt8 c = 0;
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof key, nullptr, &key);
        // Without a keyboard event behind the text, c and modifiers stay 0, so the input passes
        // the tests below and is inserted as plain text.
        if (key) {
            GetEventParameter(key, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
            GetEventParameter(key, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        }
        // Command keys are left unhandled, so the event can go on to others instead of typing a
        // letter. The editing commands come back through OtherEvent.
        if (modifiers & cmdKey) return eventNotHandledErr;
        switch (c) {
        // A single line has no use for these keys. Leaving them unhandled lets them act outside
        // the field, such as Tab moving the focus.
        case kTabChar:
        case kReturnChar:
        case kEnterChar:
        case kEscapeChar:
        case kUpArrowChar:
        case kDownArrowChar:
            return eventNotHandledErr;
        case kBackspaceChar:
            // With only an insertion point, the unit before it is selected first, so one Replace
            // serves both cases. In "abc" with the point at 2, the selection becomes 1 to 2, the b
            // goes and the point ends at 1. At the very start nothing is erased, but the key still
            // counts as handled.
            if (fStart == fEnd && fStart > 0) Select(fStart - 1, fEnd);
            Replace({});
            return noErr;
        case kDeleteChar:
            // The mirror of backspace: the unit after the point is selected, so the point stays
            // where it is once that unit is erased.
            if (fStart == fEnd && fEnd < fText.size()) Select(fStart, fEnd + 1);
            Replace({});
            return noErr;
        case kLeftArrowChar:
            // A selection collapses to its left edge without moving further; only a bare insertion
            // point steps back, and it stops at 0.
            MoveTo(fStart == fEnd && fStart > 0 ? fStart - 1 : fStart);
            return noErr;
        case kRightArrowChar:
            // Here a selection collapses to its right edge, and a bare insertion point stops after
            // the last character.
            MoveTo(fStart == fEnd && fEnd < fText.size() ? fEnd + 1 : fEnd);
            return noErr;
        case kHomeChar:
            MoveTo(0);
            return noErr;
        case kEndChar:
            MoveTo(fText.size());
            return noErr;
        default:
            break;
        }
        std::vector<UniChar> typed = TypedText(event);
        // Text that begins with a control character, below the space at 0x20, is not typed. This
        // catches control keys the switch does not name.
        if (typed.empty() || typed.front() < 0x20) return eventNotHandledErr;
        Replace(typed);
        return noErr;
    }

    OSStatus GetData(ControlPartCode, ResType tag, Size size, void* buffer, Size* outSize) override {
        if (tag == kControlEditTextCFStringTag || (fPassword && tag == kControlEditTextPasswordCFStringTag)) {
            *outSize = sizeof(CFStringRef);
            // A null buffer asks for the size alone, which has been stored already. No string is
            // created on this path, so there is nothing to release.
            if (!buffer) return noErr;
            if (size != *outSize) return errDataSizeMismatch;
            // The buffer receives a new string holding the characters as they are now. The
            // reference passes to the caller, who releases it; later edits don't change it.
            CFStringRef text = CFStringCreateWithCharacters(nullptr, fText.data(), CFIndex(fText.size()));
            std::memcpy(buffer, &text, sizeof text);
            return noErr;
        }
        if (tag == kControlEditTextSelectionTag) {
            ControlEditTextSelectionRec selection{SInt16(fStart), SInt16(fEnd)};
            return Answer(selection, size, buffer, outSize);
        }
        if (tag == kControlEditTextTextHeightTag) return Answer(TextHeight(Font()), size, buffer, outSize);
        if (tag == kControlEditTextKeyScriptBehaviorTag) return Answer(fKeyScript, size, buffer, outSize);
        return eventNotHandledErr;
    }

    OSStatus SetData(ControlPartCode, ResType tag, Size size, const void* data) override {
        if (tag == kControlEditTextCFStringTag || (fPassword && tag == kControlEditTextPasswordCFStringTag)) {
            if (!data || size != Size(sizeof(CFStringRef))) return errDataSizeMismatch;
            CFStringRef text;
            std::memcpy(&text, data, sizeof text);
            // A null string empties the field. The characters are copied into fText, so the caller
            // keeps its own reference and nothing is retained here.
            fText.assign(size_t(text ? CFStringGetLength(text) : 0), 0);
            if (!fText.empty()) CFStringGetCharacters(text, CFRange{0, CFIndex(fText.size())}, fText.data());
            MoveTo(fText.size());
            // Needed besides MoveTo, which redraws only when the selection changes: setting "xyz"
            // over "abc" with the point at the end leaves it at 3, yet the text is new.
            Invalidate();
            return noErr;
        }
        if (tag == kControlEditTextSelectionTag) {
            if (!data || size != Size(sizeof(ControlEditTextSelectionRec))) return errDataSizeMismatch;
            ControlEditTextSelectionRec selection;
            std::memcpy(&selection, data, sizeof selection);
            // Out of range or backwards means from there to the end.
            size_t end = fText.size();
            // Both ends are held within the text. With 6 characters, 0 to 32767 selects 0 to 6, 2
            // to 1 is backwards and selects 2 to 6, and 8 to 9 puts the insertion point at 6.
            size_t start = std::clamp<long>(selection.selStart, 0, long(end));
            size_t stop = selection.selEnd < selection.selStart ? end : std::clamp<long>(selection.selEnd, 0, long(end));
            Select(start, std::max(start, stop));
            return noErr;
        }
        if (tag == kControlEditTextKeyScriptBehaviorTag) {
            if (!data || size != Size(sizeof fKeyScript)) return errDataSizeMismatch;
            std::memcpy(&fKeyScript, data, sizeof fKeyScript);
            return noErr;
        }
        // A new style can change the font, so the text is redrawn, but the tag is still answered
        // as unhandled: nothing of the style is stored here.
        if (tag == kControlFontStyleTag) Invalidate();
        return eventNotHandledErr;
    }

    // The Edit menu's commands sent to the view ('cmds' 1), and the size that
    // shows the whole text ('cntl' 1003). A password never leaves the field:
    // copying and cutting it do nothing.
    OSStatus OtherEvent(EventHandlerCallRef, EventRef event) override {
        if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlGetOptimalBounds)
            return OptimalBounds(event);
        HICommand command{};
        // The tests run in order, so the command is read only from a command event, and commandID
        // is used only once that reading has succeeded.
        if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess ||
            GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command) != noErr)
            return eventNotHandledErr;
        switch (command.commandID) {
        case kHICommandCopy:
            if (!fPassword) CopySelection();
            return noErr;
        case kHICommandCut:
            // The text is erased only after CopySelection reports success. With nothing selected,
            // or when no new scrap can be had, it stays as it is.
            if (!fPassword && CopySelection()) Replace({});
            return noErr;
        case kHICommandPaste:
            Replace(ScrapText());
            return noErr;
        case kHICommandClear:
            Replace({});
            return noErr;
        case kHICommandSelectAll:
            Select(0, fText.size());
            return noErr;
        default:
            return eventNotHandledErr;
        }
    }

private:
    ThemeFontID Font() const { return StyleFont(kThemeSystemFont); }

    // The common way to answer a plain value: the size is stored first, a null buffer ends there,
    // and any other size than the value's own is refused before copying.
    template <class T> static OSStatus Answer(const T& value, Size size, void* buffer, Size* outSize) {
        *outSize = sizeof value;
        if (!buffer) return noErr;
        if (size != *outSize) return errDataSizeMismatch;
        std::memcpy(buffer, &value, sizeof value);
        return noErr;
    }

    // One line of the font, as tall as a blank draws.
    static SInt16 TextHeight(ThemeFontID font) {
        HIThemeTextInfo info{};
        info.state = kThemeStateActive;
        info.fontID = font;
        info.options = kHIThemeTextBoxOptionStronglyVertical;
        CGFloat height = 0;
        HIThemeGetTextDimensions(CFSTR(" "), 0, &info, nullptr, &height, nullptr);
        // Rounded up so that a fractional height doesn't cut the line: 15.2 becomes 16.
        return SInt16(std::ceil(height));
    }

    // The frame and margins around the text, at the view's place.
    OSStatus OptimalBounds(EventRef event) {
        CGFloat around = 2 * (kTextInset + kTextMargin);
        Rect bounds{};
        GetControlBounds(View(), &bounds);
        // The frame and margins take 2 * (4 + 2) = 12 points of width, so text 50.3 wide asks for
        // 63. The left edge stays and only the right one moves.
        bounds.right = short(bounds.left + std::ceil(OffsetOf(fText.size()) + around));
        bounds.bottom = short(bounds.top + TextHeight(Font()) + 2 * kTextInset);
        SInt16 baseline = 0;
        SetEventParameter(event, kEventParamControlOptimalBounds, typeQDRectangle, sizeof bounds, &bounds);
        return SetEventParameter(event, kEventParamControlOptimalBaselineOffset, typeSInt16, sizeof baseline,
                                 &baseline);
    }

    // The selection on a new scrap, as Unicode and as Mac Roman text; false
    // when nothing is selected.
    bool CopySelection() const {
        if (fStart == fEnd) return false;
        ScrapRef scrap = nullptr;
        // The order matters: clearing starts a new scrap, so a reference taken before it would no
        // longer be the current one.
        if (ClearCurrentScrap() != noErr || GetCurrentScrap(&scrap) != noErr) return false;
        const UniChar* units = fText.data() + fStart;
        // The scrap counts bytes, not characters: 3 units make 6 bytes.
        Size unicodeSize = Size((fEnd - fStart) * sizeof(UniChar));
        PutScrapFlavor(scrap, kScrapFlavorTypeUnicode, kScrapFlavorMaskNone, unicodeSize, units);
        CFStringRef text = CFStringCreateWithCharacters(nullptr, units, CFIndex(fEnd - fStart));
        // One byte for each unit is enough, because Mac Roman is a single-byte encoding.
        // Characters it lacks are written as question marks, and the length returned says how many
        // bytes were really used.
        std::vector<UInt8> roman(fEnd - fStart);
        CFIndex length = CFStringGetBytes(text, CFRange{0, CFIndex(fEnd - fStart)}, kCFStringEncodingMacRoman, '?',
                                          false, roman.data(), CFIndex(roman.size()), nullptr);
        CFRelease(text);
        PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(length), roman.data());
        return true;
    }

    // The scrap's Unicode text, else its Mac Roman text; nothing when it
    // holds neither.
    static std::vector<UniChar> ScrapText() {
        ScrapRef scrap = nullptr;
        Size size = 0;
        if (GetCurrentScrap(&scrap) != noErr) return {};
        if (GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size) == noErr) {
            // Whole units only: 7 bytes give room for 3 units, and the size is then set back to 6
            // so that no more than the vector holds is asked for.
            std::vector<UniChar> units(size_t(size) / sizeof(UniChar));
            size = Size(units.size() * sizeof(UniChar));
            GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &size, units.data());
            return units;
        }
        if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr || size == 0) return {};
        std::vector<UInt8> bytes(size_t(size), 0);
        GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, bytes.data());
        CFStringRef text =
            CFStringCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingMacRoman, false);
        if (!text) return {};
        std::vector<UniChar> units(size_t(CFStringGetLength(text)));
        CFStringGetCharacters(text, CFRange{0, CFIndex(units.size())}, units.data());
        CFRelease(text);
        return units;
    }

    // The text as drawn: bullets for a password.
    CFStringRef ShownText(size_t from, size_t to) const {
        if (!fPassword) return CFStringCreateWithCharacters(nullptr, fText.data() + from, CFIndex(to - from));
        std::vector<UniChar> bullets(to - from, kBullet);
        return CFStringCreateWithCharacters(nullptr, bullets.data(), CFIndex(bullets.size()));
    }

    // Where the character at index starts, from the text's left edge.
    CGFloat OffsetOf(size_t index) const {
        if (index == 0) return 0;
        CFStringRef prefix = ShownText(0, index);
        HIThemeTextInfo info{};
        info.state = kThemeStateActive;
        info.fontID = Font();
        info.options = kHIThemeTextBoxOptionStronglyVertical;
        CGFloat width = 0;
        HIThemeGetTextDimensions(prefix, 0, &info, &width, nullptr, nullptr);
        CFRelease(prefix);
        return width;
    }

    void DrawSelection(CGContextRef context, CGRect box) const {
        CGFloat left = CGRectGetMinX(box) + kTextMargin;
        if (fStart == fEnd) {
            CGContextSetGrayFillColor(context, 0, 1);
            // Rounded down to a whole point so that the 1-point bar stays sharp: 18.6 is drawn at
            // 18.
            CGContextFillRect(context, CGRectMake(std::floor(left + OffsetOf(fStart)), CGRectGetMinY(box) + 2, 1,
                                                  CGRectGetHeight(box) - 4));
            return;
        }
        // Rounded outwards so that the highlight covers the characters at both ends: 10.4 to 20.2
        // becomes 10 to 21.
        CGFloat from = std::floor(left + OffsetOf(fStart)), to = std::ceil(left + OffsetOf(fEnd));
        CGContextSetRGBFillColor(context, 0xB5 / 255.0f, 0xD5 / 255.0f, 1, 1);
        CGContextFillRect(context, CGRectMake(from, CGRectGetMinY(box) + 1, to - from, CGRectGetHeight(box) - 2));
    }

    static std::vector<UniChar> TypedText(EventRef event) {
        ByteCount size = 0;
        // The first call only learns the size in bytes and the second fetches the text. A failure
        // or less than one whole unit gives an empty result, which TextInput leaves unhandled.
        if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) !=
                noErr ||
            size < sizeof(UniChar))
            return {};
        std::vector<UniChar> text(size / sizeof(UniChar));
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, text.size() * sizeof(UniChar),
                          nullptr, text.data());
        return text;
    }

    // Asks for a redraw only when the selection really changes. It does not limit its arguments,
    // so callers pass a start no later than the end and both within fText.
    void Select(size_t start, size_t end) {
        if (start != fStart || end != fEnd) Invalidate();
        fStart = start;
        fEnd = end;
    }

    void MoveTo(size_t index) { Select(index, index); }

    // Puts the given text in place of the selection and the insertion point after it: "abcde" with
    // 1 to 3 selected and "X" given becomes "aXde" with the point at 2. An empty argument only
    // erases. Between the erasing and MoveTo, fEnd may lie beyond the text, so nothing may use the
    // selection there.
    void Replace(const std::vector<UniChar>& with) {
        fText.erase(fText.begin() + long(fStart), fText.begin() + long(fEnd));
        fText.insert(fText.begin() + long(fStart), with.begin(), with.end());
        MoveTo(fStart + with.size());
        Invalidate();
    }

    // The real characters as UTF-16 units, even for a password; bullets exist only in the strings
    // ShownText makes.
    std::vector<UniChar> fText;
    // The selection runs from fStart up to but not including fEnd, counted in units of fText. When
    // the two are equal there is only an insertion point.
    size_t fStart = 0;
    size_t fEnd = 0;
    bool fFocused = false;
    bool fPassword = false;
    OSType fKeyScript = 0;
};

} // namespace

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl) {
    if (!outControl) return paramErr;
    // The class has to be registered before a view of it can be created. The two events listed are
    // the ones OtherEvent answers.
    OSStatus status = StandardView::Register(kHIEditUnicodeTextClassID, EditUnicodeTextView::Make,
                                             {{kEventClassCommand, kEventCommandProcess},
                                              {kEventClassControl, kEventControlGetOptimalBounds}});
    if (status == noErr)
        status = StandardView::Create(kHIEditUnicodeTextClassID,
                                      {kControlKindSignatureApple, kControlKindEditUnicodeText}, window, boundsRect,
                                      outControl);
    if (status != noErr) return status;
    // The cast holds because this class is registered with EditUnicodeTextView::Make, which makes
    // views of just this type.
    static_cast<EditUnicodeTextView*>(StandardView::Of(*outControl, kHIEditUnicodeTextClassID))->SetPassword(isPassword);
    CFStringRef contents = text ? text : CFSTR("");
    // Goes through the same path as a later change of the text, so the insertion point starts
    // after the last character.
    SetControlData(*outControl, kControlEntireControl, kControlEditTextCFStringTag, sizeof contents, &contents);
    if (style) SetControlData(*outControl, kControlEntireControl, kControlFontStyleTag, sizeof *style, style);
    return noErr;
}
