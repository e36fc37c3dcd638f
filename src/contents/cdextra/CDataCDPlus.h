// The content of a CD Extra disc's data session: a hybrid volume whose Mac
// part is a volume the user prepares and whose ISO 9660 part is the CD Extra
// folder of that volume, not edited by hand. An album content file in the
// volume's root can make that folder's files; before every write the folder
// is checked, its files are finished with their sector positions and written
// back into the folder.
#pragma once

#include "src/contents/hfs/CDataHybrid.h"
#include "src/foundation/files/TFSSpec.h"

class CISOBuilder;
class CProgressIndicator;

class CDataCDPlus : public CDataHybrid {
public:
    static constexpr short kMessages = 24000, kLockedItem = 12, kAlbumMissingItem = 14;
    static constexpr short kOfferAlbumAlert = 24000, kAlbumChangedAlert = 24001;
    static constexpr short kAlbumFormatItem = 22;
    static constexpr long kRecordSize = 88;

    CDataCDPlus();
    ~CDataCDPlus() override;

    // No item: the volume dialog. An album content file or a volume makes
    // its volume the Mac part; anything else is ignored.
    OSErr UseFSSpec(const TFSSpec* item, void* parent) override;
    long GetNumSectors() override;
    void GetDescription(TCFString& name, TCFString& size, TCFString* details) override;
    void PrepareToWrite(CProgressIndicator* progress) override;
    // 0 when the session starts where it was laid out for; else laid out
    // again and 1.
    OSErr PrepareToWriteAgain(CProgressIndicator* progress) override;
    void PrepareToCheckSpeed(CProgressIndicator* progress) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    Boolean WasChanged() override;

    // The ISO part is the volume's CD Extra folder: nothing to choose.
    void SelectISOData() override {}
    void NewMacVolume() override;

    virtual void DoInitialVolumeCheck(short volume);
    virtual void DoFinalVolumeCheck(short volume);
    virtual void UpdateHierarchyFromQuacFile();
    virtual void FinalizeCDPlus(CProgressIndicator* progress, CISOBuilder* builder, short volume);

    bool UsesAlbumFile() const { return fQuacUsed; }
    const TFSSpec& GetAlbumFile() const { return fQuacFile; }

private:
    short MacVolume();
    void SetChanged() { RestoreChangedFlag(1); }

    bool fQuacUsed = false;
    TFSSpec fQuacFile;
    UInt32 fQuacTime = 0;
};

// Offers the album content files of the volume's root one after another;
// true with the one the user takes.
bool UseQuacFile(short volume, TFSSpec& file);
