// The content of an ISO 9660 data track: the track of the ISO 9660 disc and
// the ISO half of a hybrid volume. Like the files-and-folders content it owns
// the builder that holds the tree and makes the volume while the recorder
// writes. It also knows about multisession discs: a tree built on an earlier
// session goes only onto the disc that holds that session; a disc that
// already holds data gets its last session continued, the old tree imported
// into the new one for the write and dropped again afterwards; and an image
// of the volume remembers the builder's settings so that it can later be
// appended to.
#pragma once

#include "src/builders/iso/tISOTreeInfo.h"
#include "src/disc/tracks/CTrackData.h"

class CCDReader;
class CISOBuilder;

class CDataISO9660 : public CTrackData {
public:
    static constexpr short kNewVolumeVRefNum = 10000;
    static constexpr short kVolumeNameStrings = 215, kUntitledVolumeItem = 16;
    static constexpr short kDescriptionStrings = 223;
    static constexpr short kMessages = 202, kWrongDiscItem = 31;
    static constexpr short kDepthAlert = 7000, kSectorSizeAlert = 524, kNoteDialog = 7007;
    // Deeper folders need relaxed names: strict ISO 9660 stops at eight levels.
    static constexpr unsigned long kMaxStrictDepth = 8;
    // The barcode's place in the primary volume descriptor: byte 172 of its
    // application-use field.
    static constexpr long kBarcodeOffset = 1055, kBarcodeLength = 12;
    // Multisession choices.
    enum : short { kNewSession = 0, kContinueAll = 1, kContinueShared = 2 };

    // Relaxed names, and without noDefaults the ISO settings the preferences
    // keep for a new disc.
    explicit CDataISO9660(unsigned char noDefaults = 0);
    ~CDataISO9660() override;

    // parent is null or points to the 32-bit id of the builder's folder that
    // receives the item; a null item opens the volume settings dialog.
    OSErr UseFSSpec(const TFSSpec* item, void* parent) override;
    Boolean RequiresFSSpec(const TFSSpec& file) override;
    long GetNumSectors() override;
    short GetSectorSize() override;
    void GetDescription(TCFString& name, TCFString& size, TCFString* details) override;
    void PrepareToWrite(CProgressIndicator* progress) override;
    // 1 when the volume was laid out again for the disc now in the recorder,
    // 0 when neither that disc nor the volume continue a session.
    OSErr PrepareToWriteAgain(CProgressIndicator* progress) override;
    void PrepareToCheckSpeed(CProgressIndicator* progress) override;
    void DoneWriting() override;
    void ReadChunk(CChunk* chunk) override;
    void CalculateHardDiskCacheSize(long limit, long* bytes, long* items) override;
    void CacheToHardDisk(long limit, CProgressIndicator* progress) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    // The builder's settings as resource 'ICNF' 0 of the image file.
    void SaveImageFileConfiguration(const TFSSpec& image) override;

    virtual void Recalc();
    // Alert 7000 before a tree deeper than strict names allow; anything but
    // going on throws the silent failure.
    virtual void CheckHierarchy();
    virtual Boolean GetResolveAliases();
    virtual void SetResolveAliases(unsigned char on);
    // The Mac volume whose files the ISO tree shares (hybrid volumes).
    virtual void SetMacVRefNum(short vRefNum);

    // The volume settings dialog; true when the user confirmed.
    bool DoSelectDLOG();
    // On a disc that is not new, asks whether sectors of 2056 bytes should
    // be written (alert 524); the silent failure when the user stops.
    void CheckCDR();
    // Lays the session out for a start block, continuing the disc's last
    // session when it already holds data.
    void PrepareSession(long start);
    void AppendSession();
    // The volume name of the session at start as a counted string of at
    // most 31 characters; false when no ISO 9660 volume starts there.
    static bool GetLastSessionName(CCDReader& reader, long start, unsigned char* name);
    // A counted string of exactly 12 characters goes into the primary volume
    // descriptor; anything else (null included) clears those bytes.
    void SetBarcode(const unsigned char* barcode);

    CISOBuilder* GetBuilder() const { return fBuilder; }
    const tISOTreeInfo& GetTreeInfo() const { return fTreeInfo; }
    bool IsAppended() const { return fAppended; }
    short GetMultiSessionChoice() const { return fMultiSessionChoice; }
    void SetMultiSessionChoice(short choice) { fMultiSessionChoice = choice; }

private:
    void AddNamedRoot(short listID, short item);
    void PrepareRootFor(const TFSSpec& item);
    void SetChanged() { RestoreChangedFlag(1); }
    void CheckExpectedDisc();
    void LayOut();

    CISOBuilder* fBuilder = nullptr;
    tISOTreeInfo fTreeInfo{};
    bool fAppended = false;
    short fMultiSessionChoice = kContinueAll;
};
