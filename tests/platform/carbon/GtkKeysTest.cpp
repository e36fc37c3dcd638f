/*
 * Checks how GDK key values and modifier masks are translated into the Mac's virtual key codes,
 * characters and modifier bits. Ordinary keys go through KeyOf, which gives a code and a character
 * or nothing at all; modifier keys go through ModifierKeyOf, which gives a code only, and the
 * state mask of an event through ModifiersOf. The tests run over tables of cases and need no
 * display, as the functions are called with plain numbers.
 */
#include "carbon/gtk/GtkKeys.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    guint keyval;
    UInt16 code;
    UInt8 character;
};

TEST(GtkKeys, KeysBecomeUSVirtualCodesWithMacRomanCharacters) {
    // The code follows the key and the character follows the symbol: a and A share 0x00, 1 and !
    // share 0x12. No US key types é by itself, so it comes with code 0 and only its character,
    // 0x8E, tells it from the A key.
    const KeyCase cases[] = {
        {GDK_KEY_Escape, 0x35, 0x1B},   {GDK_KEY_BackSpace, 0x33, 0x08}, {GDK_KEY_Return, 0x24, 0x0D},
        {GDK_KEY_Tab, 0x30, 0x09},      {GDK_KEY_Left, 123, 0x1C},       {GDK_KEY_Right, 124, 0x1D},
        {GDK_KEY_Down, 125, 0x1F},      {GDK_KEY_Up, 126, 0x1E},         {GDK_KEY_Delete, 0x75, 0x7F},
        {GDK_KEY_a, 0x00, 'a'},         {GDK_KEY_A, 0x00, 'A'},          {GDK_KEY_q, 0x0C, 'q'},
        {GDK_KEY_period, 0x2F, '.'},    {GDK_KEY_1, 0x12, '1'},          {GDK_KEY_exclam, 0x12, '!'},
        {GDK_KEY_space, 0x31, ' '},     {GDK_KEY_eacute, 0x00, 0x8E},     {GDK_KEY_KP_Enter, 0x4C, 0x03},
    };
    for (const KeyCase& c : cases) {
        std::optional<MacKey> key = GtkKeys::KeyOf(c.keyval);
        // Stops here on an empty result, because the lines below dereference it.
        ASSERT_TRUE(key) << gdk_keyval_name(c.keyval);
        EXPECT_EQ(key->code, c.code) << gdk_keyval_name(c.keyval);
        EXPECT_EQ(key->character, c.character) << gdk_keyval_name(c.keyval);
    }
}

TEST(GtkKeys, KeysTheModelCannotTakeAreLeftToGtk) {
    // Greek alpha has no place in Mac Roman, so there is no character to give for it. Control_L is
    // refused here but has a code in ModifierKeyOf.
    for (guint keyval : {guint(GDK_KEY_F10), guint(GDK_KEY_Control_L), guint(GDK_KEY_Greek_alpha), guint(0)})
        EXPECT_FALSE(GtkKeys::KeyOf(keyval)) << keyval;
}

TEST(GtkKeys, CtrlIsCommandAltIsOptionSuperIsControl) {
    struct ModifierCase {
        unsigned gdk;
        EventModifiers model;
    };
    // Super may be reported under its own mask or as Mod4, and both give controlKey. In the last
    // case the mouse button's bit is dropped.
    const ModifierCase cases[] = {
        {0, 0},
        {GDK_CONTROL_MASK, cmdKey},
        {GDK_SHIFT_MASK, shiftKey},
        {GDK_MOD1_MASK, optionKey},
        {GDK_SUPER_MASK, controlKey},
        {GDK_MOD4_MASK, controlKey},
        {GDK_LOCK_MASK, alphaLock},
        {GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_BUTTON1_MASK, EventModifiers(cmdKey | shiftKey)},
    };
    for (const ModifierCase& c : cases) EXPECT_EQ(GtkKeys::ModifiersOf(c.gdk), c.model) << c.gdk;
}

TEST(GtkKeys, ModifierKeysAreHeldInTheModelsKeyMap) {
    const std::pair<guint, UInt16> cases[] = {
        {GDK_KEY_Control_L, kVK_Command}, {GDK_KEY_Shift_L, kVK_Shift},  {GDK_KEY_Alt_L, kVK_Option},
        {GDK_KEY_Super_L, kVK_Control},   {GDK_KEY_Caps_Lock, kVK_CapsLock},
    };
    for (const auto& [keyval, code] : cases) EXPECT_EQ(GtkKeys::ModifierKeyOf(keyval), code) << keyval;
    EXPECT_FALSE(GtkKeys::ModifierKeyOf(GDK_KEY_a));
}

} // namespace
