// The content pane of MP3 discs: the data pane, whose file system is always
// named after the MP3 disc type.
#pragma once

#include "src/app/controllers/CZ5DataPane.h"

class CZ5MP3Pane : public CZ5DataPane {
public:
    // The Format menu's command of the MP3 disc type.
    static constexpr long kMP3DiscCommand = 25115;

    void IZ5MP3Pane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                    short height, short left, short top, SizingOption hSizing, SizingOption vSizing);
    // The menu text of the MP3 disc type, whatever the type.
    virtual TCFString GetFileSystemOptionName(short type);
};
