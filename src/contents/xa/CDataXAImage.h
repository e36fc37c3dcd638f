// The content of a track of an XA disc: the sectors of an image file of raw
// sectors, or of one data track of a bin image (through CBinFile). The
// sector size is guessed from the image's length and can be set by the user
// or come from the document; an image that is not a whole number of sectors
// is accepted with a warning, its last sector completed with zeros.
//
// Document record ('TRCK', 44 bytes, big-endian): the image's file
// reference (0 when none), the sector size, 40 reserved zero bytes.
#pragma once

#include "src/contents/UMissingImage.h"
#include "src/disc/tracks/CTrackData.h"

class CBigFile;

class CDataXAImage : public CTrackData {
public:
    static constexpr short kDefaultSectorSize = 2056;
    // Smaller files are not offered in the file dialog.
    static constexpr long kMinImageSize = 39064;
    static constexpr unsigned long kChooseFlags = 165;
    // An image whose length is not a whole number of sectors: ^1 its name.
    static constexpr short kMessages = 202, kPartialSectorItem = 29;
    // The image of a document cannot be found: ^0 its name; choose it
    // again, leave the track out, or stop opening the document.
    static constexpr short kMissingImageAlert = UMissingImage::kAlert;
    enum : short {
        kChooseImageItem = UMissingImage::kChooseImageItem,
        kSkipTrackItem = UMissingImage::kSkipTrackItem,
        kStopOpeningItem = UMissingImage::kStopOpeningItem
    };
    static constexpr long kRecordSize = 44;

    CDataXAImage();
    ~CDataXAImage() override;

    // Cancelling the file dialog throws the silent code.
    void SelectData() override;
    // track: 0 for a plain image file, else the number of a track of the
    // bin image (passed in the pointer's bits). Without a file, asks for one.
    OSErr UseFSSpec(const TFSSpec* file, void* track) override;
    Boolean RequiresFSSpec(const TFSSpec& file) override;
    long GetNumSectors() override { return fNumSectors; }
    short GetSectorSize() override { return fSectorSize; }
    void GetDescription(TCFString& name, TCFString& size, TCFString* extra) override;
    // The part of a chunk beyond the image's end is zeros; a read failure
    // travels in the chunk.
    void ReadChunk(CChunk* chunk) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;

    // Guesses the sector size from the length: 2056, then 2352, then 2332
    // when one divides it, else 2352 with a partial last sector.
    virtual Boolean CheckImageFile(CBigFile* file);
    // The sector-size dialog; the count follows the chosen size.
    virtual void DoBlockSizeDLOG();
    // Opens the file for reading and adopts it (or disposes of it and
    // throws). An image of 4 GiB or more is refused with -50: its length
    // does not fit the 32 bits the content keeps.
    virtual void UseFile(CBigFile* file);

    // The file dialog of SelectData; true when a file was chosen.
    static bool AskChooseAnyFile(TFSSpec& file);

    const CBigFile* GetImage() const { return fImage; }
    UInt32 GetImageLength() const { return fImageLength; }

private:
    void SetSectorSize(short size);
    void WarnUnlessWholeSectors();
    // The stored file reference could not be resolved: asks the user.
    void ImageIsMissing(CKavorSaver& saver, short reference);

    CBigFile* fImage = nullptr;
    // The image is below 4 GiB, so its length fits unsigned.
    UInt32 fImageLength = 0;
    short fSectorSize = kDefaultSectorSize;
    SInt32 fNumSectors = 0;
};
