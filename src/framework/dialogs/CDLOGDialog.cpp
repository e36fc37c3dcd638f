/*
 * Turns a 'DLOG' resource into a hidden window filled with the items of its 'DITL'. IDLOGDialogX
 * builds from the outside in: the window, the panorama within it, background and title, and last
 * the items, which are handed that panorama. IDLOGDialog ignores its desktop argument, as the
 * window always joins gDesktop.
 */
#include "src/framework/dialogs/CDLOGDialog.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/dialogs/DLOGResource.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/windows/CDesktop.h"

#include <cstring>

bool CDLOGDialog::sStaticTextAsControls = false;

namespace {

constexpr short kDocumentWindowDefinition = 0;
constexpr short kZoomDocumentWindowDefinition = 8;
constexpr long kDlgxFlagsOffset = 2;
constexpr UInt32 kDlgxThemeBackground = 1;

TCFString PascalTitle(const std::string& bytes) {
    Str255 title;
    // The length must fit in one byte, so bytes may hold at most 255 characters.
    title[0] = UInt8(bytes.size());
    std::memcpy(title + 1, bytes.data(), bytes.size());
    return TCFString(title);
}

} // namespace

void CDLOGDialog::IDLOGDialog(short id, CDesktop*, CDirector* director, bool sheet) {
    IDLOGDialogX(id, director, sheet);
}

void CDLOGDialog::IDLOGDialogX(short id, CDirector* director, bool sheet) {
    DLOGResource dlog = DLOGResource::Read(id);
    short definition = sheet ? kSheetWindowDefinition : dlog.windowDefinition;
    INewDialog(&dlog.bounds, false, definition, dlog.closeBox, gDesktop, director);
    // Tests the resource's own definition, not the one used, so a document dialog shown as a sheet
    // still gets its scroll bars.
    bool document = dlog.windowDefinition == kDocumentWindowDefinition ||
                    dlog.windowDefinition == kZoomDocumentWindowDefinition;
    MakePanorama(document, document, document);
    SetupDialogAppearance(id);
    SetTitle(PascalTitle(dlog.title));
    UAddDITLItems::AddDITLItems(dlog.itemListID, 0, fItemPanorama);
}

void CDLOGDialog::SetupDialogAppearance(short id) {
    if (!UTCLAppearance::HasAppearance()) return;
    Handle dlgx = GetResource('dlgx', id);
    if (!dlgx || GetHandleSize(dlgx) < kDlgxFlagsOffset + 4) return;
    const auto* p = reinterpret_cast<const UInt8*>(*dlgx) + kDlgxFlagsOffset;
    // Assembled byte by byte because resource data is big-endian: 00 00 00 01 gives 1 on any
    // processor.
    UInt32 flags = UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    if (!(flags & kDlgxThemeBackground)) return;
    SetHasAppearanceBackground(true);
}
