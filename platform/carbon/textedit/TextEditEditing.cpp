// Cut, copy, paste, insertion and deletion, and the private text scrap.
#include "carbon/textedit/StyleScrap.h"
#include "carbon/textedit/TextEngine.h"

#include "base/MacMemory.h"
#include "carbon/scrap/Scrap.h"

#include <cstring>
#include <optional>
#include <vector>

using textedit_internal::StyleRun;
using textedit_internal::StyleScrap;
using textedit_internal::TextEngine;

namespace {

// One handle, made on first use and shared by every record. TEScrapHandle gives out this same
// handle, so callers must not dispose of it.
Handle PrivateScrap() {
    static Handle scrap = NewHandle(0);
    return scrap;
}

// Deletion, paste and styled paste all come through here. The display is brought up to date only
// when Replace reports success; null runs mean that the bytes come without styles of their own.
void ReplaceSelection(TextEngine& engine, const char* bytes, SInt32 length, const std::vector<StyleRun>* runs) {
    const TERec& r = engine.Rec();
    if (engine.Replace(r.selStart, r.selEnd, bytes, length, runs)) engine.Changed();
}

// Inserts before the selection and keeps the selection on the same bytes.
void InsertBefore(TEHandle hTE, const void* text, long length, const std::vector<StyleRun>* runs) {
    if (!hTE || length <= 0 || !text) return;
    TextEngine& engine = TextEngine::Of(hTE);
    // Copied, because the record's selection changes below and the old one is needed both to
    // restore it after a failed Replace and to shift it after a good one. A selection of [4, 9)
    // becomes [7, 12) once 3 bytes are in.
    SInt32 start = (**hTE).selStart, end = (**hTE).selEnd;
    engine.Select(start, start);
    if (!engine.Replace(start, start, static_cast<const char*>(text), SInt32(length), runs)) {
        engine.Select(start, end);
        return;
    }
    engine.Select(start + SInt32(length), end + SInt32(length));
    engine.Changed();
}

void PutSelectionOnSystemScrap(TextEngine& engine) {
    const TERec& r = engine.Rec();
    ScrapRef scrap = nullptr;
    // Clearing comes first, since it makes earlier references to the scrap stale; the reference is
    // fetched afterwards.
    if (ClearCurrentScrap() != noErr || GetCurrentScrap(&scrap) != noErr) return;
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, r.selEnd - r.selStart, *r.hText + r.selStart);
    // RunsIn gives starts relative to the selection, which match the text just put on the scrap.
    // If there is no memory for the styles, the text stays there alone.
    StScrpHandle styles = StyleScrap::Make(engine.Runs().RunsIn(r.selStart, r.selEnd));
    if (!styles) return;
    Handle data = reinterpret_cast<Handle>(styles);
    PutScrapFlavor(scrap, kScrapFlavorTypeTextStyle, kScrapFlavorMaskNone, GetHandleSize(data), *data);
    DisposeHandle(data);
}

// Answers nothing when the flavour is absent or can't be read, but an empty vector for a flavour
// of no bytes, so callers can tell the two apart.
std::optional<std::vector<char>> SystemScrapFlavor(ScrapFlavorType type) {
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr) return std::nullopt;
    std::vector<char> data(static_cast<size_t>(size));
    if (size > 0 && GetScrapFlavorData(scrap, type, &size, data.data()) != noErr) return std::nullopt;
    // GetScrapFlavorData writes back the number of bytes it delivered.
    data.resize(size_t(size));
    return data;
}

} // namespace

void TECopy(TEHandle hTE) {
    if (!hTE) return;
    TextEngine& engine = TextEngine::Of(hTE);
    const TERec& r = **hTE;
    Handle scrap = PrivateScrap();
    SetHandleSize(scrap, r.selEnd - r.selStart);
    // SetHandleSize reports failure only through MemError. Leaving here keeps the copy below from
    // writing past a block that didn't grow.
    if (MemError() != noErr) return;
    // The handle is dereferenced only after the resize, which may have moved its block.
    std::memcpy(*scrap, *r.hText + r.selStart, size_t(r.selEnd - r.selStart));
    // A multi-style record thus fills both the private scrap and the system scrap.
    if (engine.Styled()) PutSelectionOnSystemScrap(engine);
}

void TECut(TEHandle hTE) {
    TECopy(hTE);
    TEDelete(hTE);
}

void TEDelete(TEHandle hTE) {
    if (!hTE || (**hTE).selStart == (**hTE).selEnd) return;
    ReplaceSelection(TextEngine::Of(hTE), nullptr, 0, nullptr);
}

void TEPaste(TEHandle hTE) {
    if (!hTE) return;
    Handle scrap = PrivateScrap();
    // The bytes are copied out, so nothing that happens to the handle during the edit can disturb
    // them.
    std::vector<char> text(*scrap, *scrap + GetHandleSize(scrap));
    ReplaceSelection(TextEngine::Of(hTE), text.data(), SInt32(text.size()), nullptr);
}

void TEInsert(const void* text, long length, TEHandle hTE) {
    InsertBefore(hTE, text, length, nullptr);
}

void TEStyleInsert(const void* text, long length, StScrpHandle hST, TEHandle hTE) {
    // The starts are checked against the length of the text being inserted. A null or malformed
    // scrap gives no runs, and the text goes in without them.
    auto runs = StyleScrap::Read(hST, SInt32(length));
    InsertBefore(hTE, text, length, runs ? &*runs : nullptr);
}

void TEStylePaste(TEHandle hTE) {
    if (!hTE) return;
    // Without text the selection is left as it was; styles alone are not pasted.
    std::optional<std::vector<char>> text = SystemScrapFlavor(kScrapFlavorTypeText);
    if (!text) return;
    std::optional<std::vector<StyleRun>> runs;
    if (std::optional<std::vector<char>> styles = SystemScrapFlavor(kScrapFlavorTypeTextStyle))
        runs = StyleScrap::Read(styles->data(), Size(styles->size()), SInt32(text->size()));
    ReplaceSelection(TextEngine::Of(hTE), text->data(), SInt32(text->size()), runs ? &*runs : nullptr);
}

OSErr TEFromScrap() {
    ScrapRef scrap = nullptr;
    Size size = 0;
    OSStatus status = GetCurrentScrap(&scrap);
    if (status == noErr) status = GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size);
    if (status != noErr) return OSErr(status);
    Handle own = PrivateScrap();
    SetHandleSize(own, size);
    if (MemError() != noErr) return MemError();
    status = GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, *own);
    // Trims the handle to what was delivered, or empties it after a failed read so that no
    // half-filled text can be pasted.
    SetHandleSize(own, status == noErr ? size : 0);
    return OSErr(status);
}

// Adds to the system scrap without clearing it; a caller that wants only this text there must
// clear it first.
OSErr TEToScrap() {
    ScrapRef scrap = nullptr;
    OSStatus status = GetCurrentScrap(&scrap);
    Handle own = PrivateScrap();
    if (status == noErr)
        status = PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, GetHandleSize(own), *own);
    return OSErr(status);
}

Handle TEScrapHandle() {
    return PrivateScrap();
}

SInt32 TEGetScrapLength() {
    return SInt32(GetHandleSize(PrivateScrap()));
}

void TESetScrapLength(SInt32 length) {
    // A negative length is ignored.
    if (length >= 0) SetHandleSize(PrivateScrap(), length);
}
