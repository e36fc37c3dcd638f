/*
 * Sets up the data pane without the subtype pop-up menu, and answers the file system name with the
 * MP3 command's menu text, empty while gBartender is null.
 */
#include "src/app/controllers/CZ5MP3Pane.h"

#include "src/framework/menus/CBartender.h"

void CZ5MP3Pane::IZ5MP3Pane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                            short height, short left, short top, SizingOption hSizing, SizingOption vSizing) {
    IZ5DataPane(document, enclosure, supervisor, width, height, left, top, hSizing, vSizing, false);
}

TCFString CZ5MP3Pane::GetFileSystemOptionName(short) {
    return gBartender ? gBartender->GetCmdText(kMP3DiscCommand) : TCFString();
}
