// A converter for a DVD stream that stands on its own (no DVD authoring fills
// its navigation packs): every navigation-pack position of the final pass
// receives an empty navigation pack, a pack header, the system header and
// PCI and DSI packets of zeros, which DVD authoring tools fill in. The pack's
// clock is set by CNavPackStreamFile as the stream is written.
#pragma once

#include "src/media/pipeline/CMediaConverter.h"

class CBlankNavPackConverter : public CMediaConverter {
public:
    static constexpr long kSectorSize = 2048;

    bool GetNV_PCK_Data(unsigned char* sector) override;
    static void MakeBlankNavPack(unsigned char* sector);
    // Whether a sector is such a navigation pack.
    static bool IsNavPack(const unsigned char* sector);
};
