// The content of a track copied from a raw image of 2352-byte sectors: the
// track of a CD-i disc. The image's sectors are delivered unchanged, plain
// when the image was stored scrambled. The image's volume descriptor lies at
// sector 16, or at 166 when the image starts with a 150-sector pregap, which
// is then left out.
//
// Document record ('TRCK', 44 bytes, big-endian): the image's file
// reference (0 when none), 42 zero bytes.
#pragma once

#include "src/disc/tracks/CTrackData.h"

class CBigFile;

class CDataCDIImage : public CTrackData {
public:
    static constexpr long kRawSize = 2352;
    static constexpr long kPregapBytes = 150 * kRawSize;
    static constexpr long kMinImageSize = 300 * kRawSize;
    static constexpr unsigned long kChooseFlags = 0xA5;
    // Messages about an image, ^1 its name: too short, not whole sectors,
    // no volume descriptor, no MPEG folder, no MPEG files, unreadable tree.
    static constexpr short kMessages = 213;
    enum : short {
        kTooShortItem = 1,
        kPartialSectorItem = 2,
        kNoDescriptorItem = 4,
        kNoMPEGFolderItem = 5,
        kNoMPEGFilesItem = 6,
        kNoVolumeItem = 8
    };
    // The description: ^0 sectors, ^1 megabytes.
    static constexpr short kDescriptions = 223, kImageSizeItem = 2;
    static constexpr long kRecordSize = 44;

    CDataCDIImage();
    ~CDataCDIImage() override;

    void SelectData() override;
    OSErr UseFSSpec(const TFSSpec* spec, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& spec) override;
    Boolean GetFSSpec(TFSSpec& spec) override;
    long GetNumSectors() override;
    short GetSectorSize() override { return short(kRawSize); }
    void GetDescription(TCFString& name, TCFString& detail, TCFString* format) override;
    OSErr ReadFirstSectors(char* buffer, long count) override;
    OSErr ReadSectors(char* buffer, long count) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;

    // Whether the file is an image of whole raw sectors with a volume
    // descriptor; tells the user why not. Sets the offset, length and
    // scrambling.
    virtual Boolean CheckImageFile(CBigFile* file);
    // Opens the file and adopts it when it passes the check; else disposes
    // of it and throws the silent code.
    virtual void UseFile(CBigFile* file);
    virtual CBigFile* GetFile() { return fFile; }

    SInt64 GetOffset() const { return fOffset; }
    SInt64 GetLength() const { return fLength; }
    bool IsScrambled() const { return fScrambled; }

protected:
    CBigFile* fFile = nullptr;
    SInt64 fOffset = kPregapBytes;
    SInt64 fLength = 0;
    bool fScrambled = false;

    // The bytes of the track being read already delivered: image tracks are
    // read one at a time, each pass starting at its first sector.
    static SInt64 cCurOffset;
};

// The image's primary volume descriptor, at sector 16 or 166, plain or
// scrambled: its byte position, and whether it was scrambled.
bool FindPrimaryVolumeDescriptor(CBigFile* file, SInt64* offset, unsigned char* scrambled);
// Item 0 passes; any other beeps and tells message 213's item about the file.
bool CDIAlert(const TCFString& fileName, short item);
