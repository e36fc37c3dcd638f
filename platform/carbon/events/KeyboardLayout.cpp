/*
 * Turns a virtual key code and a modifier byte into a character for the one built-in US layout.
 * The constructor spreads a compact key list into two tables indexed by key code, one plain and
 * one shifted. Translate then picks from them, with Control ranking above Shift and Shift above
 * Caps Lock. The layout is built on the first call of US and does not change afterwards, so
 * threads can share it without a lock.
 */
#include "carbon/events/KeyboardLayout.h"

namespace {

// One row of the list; key is used directly as a table index, so it must stay below 128.
struct KeyCharacters {
    UInt8 key;
    UInt8 plain;
    UInt8 shifted;
};

// The US keyboard, by virtual key code. Keys that are not listed give nothing.
constexpr KeyCharacters kUSKeys[] = {
    {0x00, 'a', 'A'}, {0x01, 's', 'S'}, {0x02, 'd', 'D'}, {0x03, 'f', 'F'},   {0x04, 'h', 'H'},
    {0x05, 'g', 'G'}, {0x06, 'z', 'Z'}, {0x07, 'x', 'X'}, {0x08, 'c', 'C'},   {0x09, 'v', 'V'},
    {0x0B, 'b', 'B'}, {0x0C, 'q', 'Q'}, {0x0D, 'w', 'W'}, {0x0E, 'e', 'E'},   {0x0F, 'r', 'R'},
    {0x10, 'y', 'Y'}, {0x11, 't', 'T'}, {0x12, '1', '!'}, {0x13, '2', '@'},   {0x14, '3', '#'},
    {0x15, '4', '$'}, {0x16, '6', '^'}, {0x17, '5', '%'}, {0x18, '=', '+'},   {0x19, '9', '('},
    {0x1A, '7', '&'}, {0x1B, '-', '_'}, {0x1C, '8', '*'}, {0x1D, '0', ')'},   {0x1E, ']', '}'},
    {0x1F, 'o', 'O'}, {0x20, 'u', 'U'}, {0x21, '[', '{'}, {0x22, 'i', 'I'},   {0x23, 'p', 'P'},
    {0x24, 13, 13},   {0x25, 'l', 'L'}, {0x26, 'j', 'J'}, {0x27, '\'', '"'},  {0x28, 'k', 'K'},
    {0x29, ';', ':'}, {0x2A, '\\', '|'}, {0x2B, ',', '<'}, {0x2C, '/', '?'},  {0x2D, 'n', 'N'},
    {0x2E, 'm', 'M'}, {0x2F, '.', '>'}, {0x30, 9, 9},     {0x31, ' ', ' '},   {0x32, '`', '~'},
    {0x33, 8, 8},     {0x35, 27, 27},   {0x41, '.', '.'}, {0x43, '*', '*'},   {0x45, '+', '+'},
    {0x47, 27, 27},   {0x4B, '/', '/'}, {0x4C, 3, 3},     {0x4E, '-', '-'},   {0x51, '=', '='},
    {0x52, '0', '0'}, {0x53, '1', '1'}, {0x54, '2', '2'}, {0x55, '3', '3'},   {0x56, '4', '4'},
    {0x57, '5', '5'}, {0x58, '6', '6'}, {0x59, '7', '7'}, {0x5B, '8', '8'},   {0x5C, '9', '9'},
    // Function keys all give the function-key character; the key code tells them apart.
    {0x60, 16, 16},   {0x61, 16, 16},   {0x62, 16, 16},   {0x63, 16, 16},     {0x64, 16, 16},
    {0x65, 16, 16},   {0x67, 16, 16},   {0x69, 16, 16},   {0x6A, 16, 16},     {0x6B, 16, 16},
    {0x6D, 16, 16},   {0x6F, 16, 16},   {0x71, 16, 16},   {0x76, 16, 16},     {0x78, 16, 16},
    {0x7A, 16, 16},   {0x72, 5, 5},     {0x73, 1, 1},     {0x74, 11, 11},     {0x75, 127, 127},
    {0x77, 4, 4},     {0x79, 12, 12},   {0x7B, 28, 28},   {0x7C, 29, 29},     {0x7D, 31, 31},
    {0x7E, 30, 30},
};

// Bits of the modifier byte: the high byte of the event modifiers.
constexpr UInt8 kShiftBits = 0x02 | 0x20;
// alphaLock is 0x0400 in the event modifiers, hence 0x04 in their high byte.
constexpr UInt8 kCapsLockBit = 0x04;
// Left and right Control: 0x1000 and 0x8000 shifted down by eight bits.
constexpr UInt8 kControlBits = 0x10 | 0x80;

// Meant for plain characters, where letters are lower case; a capital gives false.
bool IsLetter(UInt8 c) { return c >= 'a' && c <= 'z'; }

} // namespace

// Both tables start zeroed, so a key missing from the list translates to 0.
KeyboardLayout::KeyboardLayout() {
    for (const KeyCharacters& k : kUSKeys) {
        fPlain[k.key] = k.plain;
        fShifted[k.key] = k.shifted;
    }
}

const KeyboardLayout& KeyboardLayout::US() {
    static const KeyboardLayout layout;
    return layout;
}

UInt8 KeyboardLayout::Translate(UInt8 virtualKeyCode, UInt8 modifierByte) const {
    if (virtualKeyCode >= 128)
        return 0;
    UInt8 plain = fPlain[virtualKeyCode];
    // Control-C is 0x63 & 0x1F, which is 3. This comes before Shift, so Control-Shift-C is also 3.
    // Keys that are not letters fall through, and Control leaves them unchanged.
    if ((modifierByte & kControlBits) && IsLetter(plain))
        return UInt8(plain & 0x1F);
    if (modifierByte & kShiftBits)
        return fShifted[virtualKeyCode];
    // Caps Lock affects letters alone: 'a' becomes 'A' but '1' stays '1', where Shift would give
    // '!'. With both held, Shift has already answered, so letters stay capital.
    if ((modifierByte & kCapsLockBit) && IsLetter(plain))
        return fShifted[virtualKeyCode];
    return plain;
}
