// The content of a data track whose volume is built from files and folders
// that the user collects: the track of the files-and-folders disc, of the
// MP3 disc and of the DVD disc. The content owns one volume builder, which holds the tree, lays
// the volume out, produces its sectors on a build thread while the recorder
// writes and saves itself in the document; the content chooses and sets the
// builder up, keeps a summary of the tree for its description, and passes the
// pipeline's requests on to the builder.
#pragma once

#include "src/builders/iso/tISOTreeInfo.h"
#include "src/disc/tracks/CTrackData.h"

class CISOBuilder;

class CDataFilesNFolders : public CTrackData {
public:
    // Kinds of track.
    enum : short { kFilesAndFolders = 0, kUDF = 1, kMP3 = 2 };
    // An item on this volume stands for a new, empty volume.
    static constexpr short kNewVolumeVRefNum = 10000;
    static constexpr short kVolumeNameStrings = 215, kUntitledVolumeItem = 16;
    static constexpr short kEditorStrings = 700, kUDFVolumeItem = 14;
    static constexpr short kDescriptionStrings = 223;

    // A UDF track (kind 1) holds a UDF bridge builder; the others a Mac
    // volume builder.
    explicit CDataFilesNFolders(short kind = kFilesAndFolders);
    ~CDataFilesNFolders() override;

    // parent is null or points to the 32-bit id of the builder's folder that
    // receives the item; a null item opens the volume settings dialog.
    OSErr UseFSSpec(const TFSSpec* item, void* parent) override;
    Boolean RequiresFSSpec(const TFSSpec& file) override;
    long GetNumSectors() override;
    short GetSectorSize() override;
    void GetDescription(TCFString& name, TCFString& size, TCFString* details) override;
    void PrepareToWrite(CProgressIndicator* progress) override;
    // 1 when the disc in the recorder moved the session start and the volume
    // was laid out again, 0 when nothing had to change.
    OSErr PrepareToWriteAgain(CProgressIndicator* progress) override;
    void PrepareToCheckSpeed(CProgressIndicator* progress) override;
    void DoneWriting() override;
    void ReadChunk(CChunk* chunk) override;
    void CalculateHardDiskCacheSize(long limit, long* bytes, long* items) override;
    void CacheToHardDisk(long limit, CProgressIndicator* progress) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    Boolean WasChanged() override;

    virtual void Recalc();
    // The volume's settings dialog over the front window; true when the user
    // confirmed. Any edit made there marks the content changed.
    bool DoSelectDLOG();
    virtual Boolean GetResolveAliases();
    virtual void SetResolveAliases(unsigned char on);
    virtual Boolean IsHybrid();
    // Only a Mac volume can be made hybrid.
    virtual void SetIsHybrid(bool hybrid);

    CISOBuilder* GetBuilder() const { return fBuilder; }
    const tISOTreeInfo& GetTreeInfo() const { return fTreeInfo; }

protected:
    // Adopts the builder; for the variants whose builder is made elsewhere.
    explicit CDataFilesNFolders(CISOBuilder* builder);

private:
    static CISOBuilder* MakeBuilder(short kind);
    void TakeBuilder(CISOBuilder* builder);
    // Makes the root folder named by the string list item; a refusal throws.
    void AddNamedRoot(short listID, short item);
    // The root that an item added to an empty tree needs before it.
    void PrepareRootFor(const TFSSpec& item);
    void SetChanged() { RestoreChangedFlag(1); }
    void TakeWriteCount();
    void LayOutAgain();
    // Throws, naming why, when a session from start would hide the files
    // of the volume that the disc's last session holds.
    void RefuseToHideEarlierSession(long start);

    CISOBuilder* fBuilder = nullptr;
    tISOTreeInfo fTreeInfo{};
    UInt32 fSavedWriteCount = 0;
};
