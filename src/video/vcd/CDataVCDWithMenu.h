// The first track of a Video CD or Super Video CD that the video disc
// builds: the fixed file set of its base, completed for each write with
// what depends on the disc's other tracks and assets: the entry table, the
// PAL flags, the segment play items (menu pictures, then slide pictures),
// the play-sequence lists, and for a Super Video CD its track and search
// tables, laid out as the format wants them (INFO at sector 150, then
// ENTRIES, LOT and PSD, the segment area on a 75-sector boundary).
#pragma once

#include "src/contents/vcd/CDataVCD.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>
#include <vector>

class CISOLayout;
class CVideoDisc;
class KavorMediaAssetList;

class CDataVCDWithMenu : public CDataVCD {
public:
    static constexpr long kSystemArea = 150;
    static constexpr long kLOTSectors = 32;
    static constexpr long kFirstPSDSector = 184;
    static constexpr long kSegmentAlign = 75;
    static constexpr long kItemAlign = 150;
    static constexpr long kMostEntries = 500;
    static constexpr long kMostScanPoints = 32767;
    static constexpr long kFrontMargin = 30, kMargins = 75;

    CDataVCDWithMenu(bool svcd, bool blackFiller);
    ~CDataVCDWithMenu() override;

    void Finalize(CDisc* disc, short pass) override;
    void PrepareToWrite(CProgressIndicator* progress) override;
    void DoneWriting() override;

    const TFSSpec& GetTempFolderSpec();
    void CreateAndAddSegmentPlayItems(CVideoDisc* disc);
    void AddMenuStillsToLayout(const std::vector<TFSSpec>& items, UInt32 segment);
    void AddUserStillsToLayout(KavorMediaAssetList& list, UInt32 segment);
    void PadSegmentItemsAndFixupInfoVCD(CISOLayout* layout, UInt8* info, long count);
    void FillSearchDatFile(CVideoDisc* disc, UInt32 infoFolder);

    // The first sector of the segment area after a PSD of that many bytes.
    static long SegmentAreaStart(long psdBytes);
    // The sectors an item of that many takes with its padding.
    static long PaddedItemSectors(long sectors);
    // The scan points (disc addresses) of the half seconds of play, from the
    // records (time, address) of the movies in play order.
    static std::vector<long> ScanPoints(const std::vector<std::pair<SInt64, long>>& records, long most);

    long GetMenuLevel() const { return fMenuLevel; }
    long GetSegmentItemCount() const { return fSegmentItems; }
    long GetHighestListID() const { return fHighestListID; }

private:
    UInt32 Folder(ENames name, bool required);
    UInt8* MemoryFile(UInt32 folder, ENames name);
    void FillTrackTables(CDisc* disc, short pass, UInt8* info, UInt8* entries, UInt8* tracks, UInt32 cdi,
                         UInt32 mpeg, const long* starts, const long* lengths);
    void OrderFirstFiles(CISOLayout* layout, UInt32 infoFolder);
    long PositionOf(CISOLayout* layout, UInt32 folder, const TCFString& name);

    std::unique_ptr<TFSSpec> fTempFolder;
    long fSegmentItems = 0;
    long fHighestListID = 0;
    bool fBlackFiller = false;
    long fMenuLevel = 1;
};
