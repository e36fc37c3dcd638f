// The content of a data track read from a disc image file: the track of the
// CD-ROM disc that writes an image. The image may be plain, segmented,
// compressed, encrypted or a file of raw 2352-byte sectors; how it stores
// its sectors comes from detection or from the user (the image format
// dialog). An ISO 9660 image made to continue a disc's last session (its
// 'ICNF' configuration names that session) is written through a session
// builder that joins its tree to the session already on the disc.
//
// Document record ('TRCK', 240 bytes, big-endian): the image's file
// reference (0 when none), 42 reserved zero bytes, then the image's
// description field by field (tDiscImageDescription's order).
#pragma once

#include "src/contents/UMissingImage.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/images/tDiscImageDescription.h"

class CBigFile;
class CReader;
class CSessionBuilder;
struct tISOBuilderConfiguration;

class CDataImage : public CTrackData {
public:
    static constexpr long kRecordSize = 240;
    static constexpr long kDescriptionOffset = 44;
    // The read rate a write needs of the image file, in bytes a second.
    static constexpr unsigned long kReadBandwidth = 1433600;
    static constexpr short kNoBandwidthAlert = 535;
    // ^1: the image's name (a CD-i image), or the session an image continues
    // that the disc in the recorder does not hold.
    static constexpr short kMessages = 202, kWrongDiscItem = 43, kCDiImageItem = 46;
    static constexpr short kMissingImageAlert = UMissingImage::kAlert;
    enum : short {
        kChooseImageItem = UMissingImage::kChooseImageItem,
        kSkipTrackItem = UMissingImage::kSkipTrackItem,
        kStopOpeningItem = UMissingImage::kStopOpeningItem
    };
    // The size of an image file's 'ICNF' resource: the first part of the
    // volume builder's configuration.
    static constexpr long kImageConfigurationSize = 512;
    static constexpr short kDiscStrings = 222, kTrackStrings = 223;

    CDataImage();
    ~CDataImage() override;

    // Without an item: the format dialog for the present image while Option
    // is held, else the file dialog. Images of video CDs and audio images
    // open as documents of their own, CD-i images are refused; each with the
    // silent code.
    OSErr UseFSSpec(const TFSSpec* item, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& file) override;
    Boolean GetFSSpec(TFSSpec& spec) override;
    long GetNumSectors() override;
    short GetSectorSize() override;
    void GetDescription(TCFString& name, TCFString& size, TCFString* details) override;
    void PrepareToWrite(CProgressIndicator* progress) override;
    OSErr PrepareToWriteAgain(CProgressIndicator* progress) override;
    void PrepareToCheckSpeed(CProgressIndicator*) override {}
    void DoneWriting() override;
    void ReadChunk(CChunk* chunk) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;

    // Takes the file (open for reading) and its description; the file is
    // disposed of when the description is refused (-50: a sector size other
    // than 2048, 2056 or 2352). Skipped sectors beyond the file are cut
    // back as the format dialog cuts them.
    virtual void UseImageFile(CBigFile* file, const tDiscImageDescription& description);
    virtual void CreateSessionBuilder(long start);
    virtual void DeleteSessionBuilder();
    virtual void ConfigureSessionBuilder();

    const tDiscImageDescription& GetImageDescription() const { return fDescription; }
    CSessionBuilder* GetSessionBuilder() const { return fSessionBuilder; }
    const CReader* GetImageReader() const { return fReader; }

    // The image's configuration ('ICNF' id 0), zero-filled to the builder's
    // full size; false when the image has none of exactly 512 bytes.
    static bool GetImageConfiguration(const TFSSpec& image, tISOBuilderConfiguration& config);

private:
    // Sectors of the image between the leading and the trailing ones.
    long GetImageSectors() const;
    void ReadImageBytes(CChunk* chunk);
    // ^1 = name, the message, the disc ejected; the silent code.
    [[noreturn]] void RefuseDisc(const TCFString& sessionName);
    void ImageIsMissing(CKavorSaver& saver, short reference);

    tDiscImageDescription fDescription;
    CBigFile* fImage = nullptr;
    CReader* fReader = nullptr;
    CSessionBuilder* fSessionBuilder = nullptr;
};

// The name of the session an image continues; empty when it continues none.
TCFString GetSessionName(const TFSSpec& image);
