/*
 * Turns GDK key values and modifier states into key codes, Mac Roman characters and modifier bits,
 * without keeping any state. KeyOf looks in the special key table first; other keys go from
 * Unicode to Mac Roman and then to the US layout key that types the character. Modifier keys have
 * a table of their own.
 */
#include "carbon/gtk/GtkKeys.h"

#include "corefoundation/CFString.h"

#include <gdk/gdk.h>

namespace {

struct SpecialKey {
    guint keyval;
    UInt16 code;
    UInt8 character;
};

// Keys whose character is a control code, or none; the rest are found by
// their character on the US layout.
constexpr SpecialKey kSpecialKeys[] = {
    {GDK_KEY_Return, 0x24, 0x0D},    {GDK_KEY_KP_Enter, 0x4C, 0x03},  {GDK_KEY_Tab, 0x30, 0x09},
    {GDK_KEY_ISO_Left_Tab, 0x30, 0x09}, {GDK_KEY_BackSpace, 0x33, 0x08}, {GDK_KEY_Escape, 0x35, 0x1B},
    {GDK_KEY_Delete, 0x75, 0x7F},    {GDK_KEY_KP_Delete, 0x75, 0x7F}, {GDK_KEY_Home, 0x73, 0x01},
    {GDK_KEY_End, 0x77, 0x04},       {GDK_KEY_Page_Up, 0x74, 0x0B},   {GDK_KEY_Page_Down, 0x79, 0x0C},
    {GDK_KEY_Left, 123, 0x1C},       {GDK_KEY_Right, 124, 0x1D},      {GDK_KEY_Down, 125, 0x1F},
    {GDK_KEY_Up, 126, 0x1E},         {GDK_KEY_KP_Left, 123, 0x1C},    {GDK_KEY_KP_Right, 124, 0x1D},
    {GDK_KEY_KP_Down, 125, 0x1F},    {GDK_KEY_KP_Up, 126, 0x1E},
};

struct ModifierKey {
    guint keyval;
    UInt16 code;
};

// Control acts as Command and Super as Control. ModifiersOf maps the state bits the same way, and
// the two must stay in step.
constexpr ModifierKey kModifierKeys[] = {
    {GDK_KEY_Control_L, kVK_Command}, {GDK_KEY_Control_R, kVK_Command}, {GDK_KEY_Shift_L, kVK_Shift},
    {GDK_KEY_Shift_R, kVK_RightShift}, {GDK_KEY_Alt_L, kVK_Option},      {GDK_KEY_Alt_R, kVK_RightOption},
    {GDK_KEY_Super_L, kVK_Control},   {GDK_KEY_Super_R, kVK_RightControl}, {GDK_KEY_Caps_Lock, kVK_CapsLock},
};

std::optional<UInt8> MacRomanOf(gunichar character) {
    if (character == 0) return std::nullopt;
    if (character < 0x80) return UInt8(character);
    // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed buffer supplies it.
    char utf8[8] = {};
    g_unichar_to_utf8(character, utf8);
    CFStringRef text = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
    if (!text) return std::nullopt;
    UInt8 byte = 0;
    // A loss byte of 0 forbids substitutes, so a character outside Mac Roman converts nothing and
    // yields no value. U+00E9 gives 0x8E.
    CFIndex converted = CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingMacRoman, 0,
                                         false, &byte, 1, nullptr);
    CFRelease(text);
    if (converted != 1) return std::nullopt;
    return byte;
}

// The US key that gives the character, plain or shifted; 0 (the A key's
// place) for characters no key gives, as the model's typing does.
UInt16 CodeOf(UInt8 character) {
    const void* layout = GetUSKeyboardLayout();
    // The plain pass comes first, so a character that needs no shift is found without it. "A"
    // turns up only in the second pass, with the same code as "a".
    for (UInt16 modifiers : {UInt16(0), UInt16(shiftKey)})
        for (UInt16 code = 0; code < 128; ++code) {
            // A fresh state for each try keeps a dead key from affecting the next one.
            UInt32 state = 0;
            if ((KeyTranslate(layout, UInt16(modifiers | code), &state) & charCodeMask) == character) return code;
        }
    return 0;
}

} // namespace

EventModifiers GtkKeys::ModifiersOf(unsigned gdkState) {
    EventModifiers modifiers = 0;
    if (gdkState & GDK_CONTROL_MASK) modifiers |= cmdKey;
    if (gdkState & GDK_SHIFT_MASK) modifiers |= shiftKey;
    if (gdkState & GDK_MOD1_MASK) modifiers |= optionKey;
    if (gdkState & (GDK_SUPER_MASK | GDK_MOD4_MASK)) modifiers |= controlKey;
    if (gdkState & GDK_LOCK_MASK) modifiers |= alphaLock;
    return modifiers;
}

std::optional<MacKey> GtkKeys::KeyOf(unsigned keyval) {
    for (const SpecialKey& key : kSpecialKeys)
        if (key.keyval == keyval) return MacKey{key.code, key.character};
    // A key value without a character gives 0, which MacRomanOf rejects.
    std::optional<UInt8> character = MacRomanOf(gdk_keyval_to_unicode(keyval));
    // Control characters are accepted only through the table above.
    if (!character || *character < 0x20 || *character == 0x7F) return std::nullopt;
    return MacKey{CodeOf(*character), *character};
}

// Empty for a key that is not a modifier.
std::optional<UInt16> GtkKeys::ModifierKeyOf(unsigned keyval) {
    for (const ModifierKey& key : kModifierKeys)
        if (key.keyval == keyval) return key.code;
    return std::nullopt;
}
