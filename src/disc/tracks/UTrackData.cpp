/*
 * Translates between the numeric code of a content and its class, in both directions. One function
 * makes a new object from a code, the other finds the code from an object's class, and both throw
 * paramErr for anything they do not list. The two tables have to agree, or a content stored under
 * one code would come back as another class.
 */
#include "src/disc/tracks/UTrackData.h"

#include "base/MacErrors.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/contents/CDataUDF.h"
#include "src/contents/cdextra/CDataCDPlus.h"
#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/contents/hfs/CDataHybrid.h"
#include "src/contents/image/CDataImage.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/contents/raw/CDataRawDisk.h"
#include "src/contents/sound/CAudioDiscImageTrack.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/contents/sound/CDataSound.h"
#include "src/contents/sound/CDataSoundQT.h"
#include "src/contents/vcd/CDataCDIImage.h"
#include "src/contents/vcd/CDataMPEG.h"
#include "src/contents/vcd/CDataVCD.h"
#include "src/contents/vcd/CDataVCDImage.h"
#include "src/contents/xa/CDataXAImage.h"
#include "src/disc/kinds/CDataMediaAssetList.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/core/LException.h"

#include <typeinfo>

// Codes 12 (video CD, made by the video disc itself) and 16 are never made
// here; 17 is an old code for a sound file. The content classes join these
// tables as they are built; until then their codes are refused like unknown
// ones.
CTrackData* UTrackData::CreateTrackData(short code) {
    switch (code) {
    case 1:
        return new CDataFilesNFolders(CDataFilesNFolders::kFilesAndFolders);
    case 2:
        return new CDataCDIImage;
    case 3:
        return new CDataHybrid;
    case 4:
        return new CDataCDPlus;
    case 5:
        return new CDataRawDisk;
    case 6:
        return new CDataImage;
    case 7:
        return new CDataHFSVolume;
    case 8:
        return new CDataISO9660(0);
    case 9:
    case 17:
        // Both codes make the same class, and GetTrackDataType answers 9 for it, so a content made
        // from 17 is reported as 9 afterwards.
        return new CDataSound(false);
    case 10:
        return new CDataVCDImage;
    case 11:
        return new CDataXAImage;
    case 13:
        return new CDataMPEG;
    case 14:
        return new CDataAudioDiscSegment;
    case 15:
        return new CDataUDF;
    case 18:
        return new CAudioDiscImageTrack;
    case 19:
        return new CDataSoundQT;
    case 20:
        return new CDataMediaAssetList;
    default:
        LException::Throw(paramErr);
    }
}

// typeid compares the exact class, so a class derived from a listed one is not taken for its base
// and needs its own line; the order of the tests therefore does not matter.
short UTrackData::GetTrackDataType(CTrackData* content) {
    // Checked first, since typeid on a dereferenced null pointer would throw std::bad_typeid
    // instead of paramErr.
    if (!content) LException::Throw(paramErr);
    if (typeid(*content) == typeid(CDataFilesNFolders)) return 1;
    if (typeid(*content) == typeid(CDataCDIImage)) return 2;
    if (typeid(*content) == typeid(CDataHybrid)) return 3;
    if (typeid(*content) == typeid(CDataCDPlus)) return 4;
    if (typeid(*content) == typeid(CDataRawDisk)) return 5;
    if (typeid(*content) == typeid(CDataImage)) return 6;
    if (typeid(*content) == typeid(CDataHFSVolume)) return 7;
    if (typeid(*content) == typeid(CDataISO9660)) return 8;
    if (typeid(*content) == typeid(CDataVCDImage)) return 10;
    if (typeid(*content) == typeid(CDataXAImage)) return 11;
    // Answered here although CreateTrackData refuses 12, so this code cannot be turned back into a
    // content through that function.
    if (typeid(*content) == typeid(CDataVCD)) return 12;
    if (typeid(*content) == typeid(CDataMPEG)) return 13;
    if (typeid(*content) == typeid(CDataAudioDiscSegment)) return 14;
    if (typeid(*content) == typeid(CDataUDF)) return 15;
    if (typeid(*content) == typeid(CDataSound)) return 9;
    if (typeid(*content) == typeid(CAudioDiscImageTrack)) return 18;
    if (typeid(*content) == typeid(CDataSoundQT)) return 19;
    if (typeid(*content) == typeid(CDataMediaAssetList)) return 20;
    LException::Throw(paramErr);
}
