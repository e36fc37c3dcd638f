/*
 * Keeps two program-wide values, the count of disables and the current client, beside the shared
 * paste check and text measures. Disabling ends the running edit through that client. The paste
 * check passes both clipboard forms through the edit's filter, one character at a time.
 */
#include "src/hiview/inline/InlineEditing.h"

#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/views/CFDraw.h"
#include "src/hiview/inline/CInlineEditClient.h"
#include "src/hiview/inline/CInlineTextFilter.h"

#include <cstring>
#include <vector>

namespace {

int sDisableCount = 0;
// Not owned: it has to be reset before the client is destroyed, since DisableInlineEditing calls
// through it.
CInlineEditClient* sCurrentClient = nullptr;

// The clipboard's data of the type, empty and false when it has none.
bool ClipData(ResType type, std::vector<UInt8>* bytes) {
    Handle data = nullptr;
    if (!gClipboard || !gClipboard->GetData(type, &data) || !data) return false;
    Size size = GetHandleSize(data);
    // The bytes are copied out because the handle is disposed of here.
    bytes->assign(reinterpret_cast<const UInt8*>(*data), reinterpret_cast<const UInt8*>(*data) + size);
    DisposeHandle(data);
    return true;
}

bool IsLineEnd(unsigned long c) { return c == 13 || c == 10; }

// A line end refuses the clip, and so does any character the filter would
// not insert as it is.
bool UnitPasses(unsigned long c, CInlineTextFilter* filter, const TCFString& text, const SInlineRefCon* refCon) {
    if (IsLineEnd(c)) return false;
    // A filter that turns a colon into a hyphen therefore refuses a clip holding "a:b".
    return !filter || filter->ConvertChar(c, text, refCon, false) == c;
}

bool IsTextClipValidAscii(CInlineTextFilter* filter, const TCFString& text, const SInlineRefCon* refCon) {
    std::vector<UInt8> bytes;
    if (!ClipData('TEXT', &bytes)) return false;
    // For example, 0x8E reaches the filter as 0xFF8E.
    for (UInt8 byte : bytes) {
        // Bytes from 0x80 up reach the filter as the classic code did: as a
        // signed char widened to 16 bits.
        unsigned long c = UInt16(SInt16(SInt8(byte)));
        if (!UnitPasses(c, filter, text, refCon)) return false;
    }
    return true;
}

bool IsTextClipValidUniCode(CInlineTextFilter* filter, const TCFString& text, const SInlineRefCon* refCon) {
    std::vector<UInt8> bytes;
    if (!ClipData('utxt', &bytes)) return false;
    // Steps by whole 16-bit units; an odd last byte is left out, so 5 bytes give two units.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        UniChar unit;
        std::memcpy(&unit, &bytes[i], sizeof unit);
        if (!UnitPasses(unit, filter, text, refCon)) return false;
    }
    return true;
}

} // namespace

bool IsInlineEditingEnabled() { return sDisableCount == 0; }

void DisableInlineEditing() {
    // Only the first of nested disables kills the edit, and it does so before the count rises.
    if (IsInlineEditingEnabled() && sCurrentClient) sCurrentClient->KillInlineEdit();
    ++sDisableCount;
}

void EnableInlineEditing() {
    // A surplus enable is ignored, so the count stays at 0 and the next disable still blocks.
    if (sDisableCount > 0) --sDisableCount;
}

CInlineEditClient* GetCurrentInlineEditClient() { return sCurrentClient; }

void SetCurrentInlineEditClient(CInlineEditClient* client) { sCurrentClient = client; }

bool IsTextClipValid(CInlineTextFilter* filter, const TCFString& text, const SInlineRefCon* refCon) {
    return IsTextClipValidAscii(filter, text, refCon) && IsTextClipValidUniCode(filter, text, refCon);
}

short GetTextControlTightBounds(const TCFString& text, ThemeFontID font, Rect* rect) {
    CFDrawContext context(font);
    short height = 0;
    long width = 0;
    if (text.IsEmpty()) {
        // A space is measured to get the line's height; the width of 2 leaves an empty name
        // something to click.
        CFDraw::StringWidth(TCFString(" "), context, nullptr, &height);
        width = 2;
    } else {
        width = CFDraw::StringWidth(text, context, nullptr, &height);
    }
    *rect = Rect{0, 0, height, short(width)};
    return short(width);
}

SInt16 ThemeToControlFontID(ThemeFontID font) {
    if (font > 3) FailOSErr(paramErr);
    // The mapping is its own inverse: 2 gives -3, and -3 gives 2 again.
    return SInt16(-1 - SInt16(font));
}

ThemeFontID ControlToThemeFontID(SInt16 font) {
    if (font < -4 || font > -1) FailOSErr(paramErr);
    return ThemeFontID(-1 - font);
}
