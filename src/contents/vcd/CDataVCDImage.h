// The contents of an image of a whole Video CD or Super Video CD: the data
// track, and one content for each MPEG track the image's ISO 9660 tree
// names in its MPEGAV (or MPEG2) folder, all reading the one image file.
#pragma once

#include "src/contents/vcd/CDataCDIImage.h"

#include <vector>

class CVoidPtrArray;

class CDataVCDImage : public CDataCDIImage {
public:
    // The MPEG file names, each with "nn" where the track's number goes.
    static constexpr short kNamePatterns = 213, kFirstNamePattern = 10, kLastNamePattern = 12;
    // Results of the folder search: found, the folder missing, no MPEG file,
    // no readable tree.
    enum : short { kFound = 0, kNoFolder = 5, kNoFiles = 6, kNoVolume = 8 };

    struct tAVTrack {
        long start;
        long sectors;
        Str31 name;
    };

    CDataVCDImage();
    ~CDataVCDImage() override;

    long GetNumSectors() override;
    void GetDescription(TCFString& name, TCFString& detail, TCFString* format) override;
    Boolean CheckImageFile(CBigFile* file) override;

    // A content of one part of an image another content checked already.
    virtual void UseClonedFile(CBigFile* file, SInt64 offset, SInt64 length, unsigned char scrambled,
                               const unsigned char* name);
    // The contents of the MPEG tracks, the caller's, in order; this content
    // is cut down to the data track. Tells the user and stops silently when
    // the image holds no MPEG track.
    virtual CVoidPtrArray* GetAVTracks();
    virtual bool IsSVCD() const { return fSVCD; }

    // The extent of the root's folder of that name; a result above.
    short GetMPEGDir(long* extent, char* buffer, const unsigned char* folderName);
    short GetAVInfo(std::vector<tAVTrack>& list);
    void ReadBlocks(long sector, long count, char* buffer);

    TCFString GetStoredName() const;

private:
    // Calls visit with each record of the folder at extent but the first two
    // (the folder and its parent); stops when visit answers true. A record
    // that does not fit its sector gives kNoVolume.
    bool ExtentHoldsMargins(long location);
    template <typename Visit> short WalkFolder(long extent, char* buffer, Visit visit);

    Str31 fName = {0};
    bool fSVCD = false;
};

// Whether the name is that of the track's MPEG file after one of the name
// patterns (with or without the version ";1"), case ignored.
bool IsAVTrackName(const unsigned char* name, short track);
