// Still pictures of a Video CD or Super Video CD as segment play items:
// files of raw 2352-byte Mode 2 Form 2 sectors, each framing one 2324-byte
// pack of the picture's MPEG stream behind its subheader. A Video CD's menu
// and slide pictures are mixed: a normal- and a high-resolution picture in
// one item.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/menus/UVideoStills.h"

#include <vector>

class CBigFile;

class UVCDStills {
public:
    static constexpr long kMostItems = 1980;
    static constexpr long kPackSize = 2324;
    static constexpr long kRawSize = 2352;
    // One segment: 150 packs.
    static constexpr long kCacheSize = 348600;
    static constexpr OSType kItemType = 'TVOD', kItemCreator = 'MooV';

    // "ITEM0001.DAT" ("...MPG" for a Super Video CD); -50 outside 1..1980.
    static TCFString ItemName(long n, bool svcd);
    static void ItemName(long n, unsigned char* buffer, bool svcd);

    // The item file of a picture file in folder, made unless a file of its
    // name is there already.
    static TFSSpec EncodePictureFile(const TFSSpec& source, UVideoStills::EStillSettings s, const TFSSpec& folder);
    // A 32-bit world's picture as one MPEG still of the row's size and kind,
    // its sequence header announcing bitRate.
    static std::vector<UInt8> EncodePicture(GWorldPtr world, const UVideoStills::tSettings& row, int quantiser,
                                            long bitRate);
    // The picture of a 32-bit world as the item file target.
    static void EncodeWorld(GWorldPtr world, UVideoStills::EStillSettings s, const TFSSpec& target);
    // The item's packs as the encoder makes them; e and f the packs of the
    // normal- and high-resolution pictures (f 0 for one picture).
    static std::vector<UInt8> EncodePacks(GWorldPtr world, UVideoStills::EStillSettings s, long& e, long& f);

    static void WriteSegmentPlayItem(const TFSSpec& target, std::vector<UInt8>& cache, UVideoStills::EStillSettings s,
                                     long e, long f);
    static void ModifyMixedResolutionPicture(UInt8* cache, long count, long highBound);
    static void DumpBytesWithSubheader(CBigFile& file, UInt8* block, const UInt8* pack, const UInt8* subheader);
};
