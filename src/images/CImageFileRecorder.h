// The recorder that writes a disc into an image file instead of onto a
// medium: plain, segmented into 1 GiB files, UDIF-compressed or encrypted,
// with raw 2352-byte sectors optionally scrambled, and for an audio disc a
// sound file whose resource fork describes the tracks. It lives for one
// write and stands in for the current recorder meanwhile.
//
// The image is written under a working name beside the target and takes the
// target's place only once the whole write succeeded; a failed or cancelled
// write leaves the target as it was and no image posing as complete.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/CDemoRecorder.h"
#include "src/images/formats/DiskImageOptions.h"
#include "src/images/sectors/USector.h"

#include <memory>
#include <vector>

class CBigFile;

class CImageFileRecorder : public CDemoRecorder {
public:
    static constexpr OSType kAudioImageType = 'Sd2f';
    static constexpr OSType kProgramCreator = 'ZAv3';
    // Gives the file (a resource fork made when it has none) what a sound
    // file reader needs of an audio disc: the sample format, the program's
    // track and disc records and the CD-Text.
    static void WriteAudioResources(const TFSSpec& file, CDisc* disc);

    CImageFileRecorder();
    ~CImageFileRecorder() override;

    // Writes the disc into an image at target (asking where when target is
    // not valid). Answers the write's result, 0 for success; whether the
    // image was completed is Failed().
    short CreateDiscImage(CDisc* disc, CProgressIndicator* pane, TFSSpec& target, DiskImageOptions options);
    static Boolean CanCreateImage(CDisc* disc);
    static OSType GetImageFileType(CDisc* disc);
    // Blocks of the tracks of the first track's type, with the gaps between
    // them and the leading gap, times the largest sector size among them;
    // an ISO volume of 2056-byte sectors is stored as its 2048-byte user data.
    Int64 GetImageFileSize(CDisc* disc);
    // Closes the image: deleted when the write failed, else put in the
    // target's place.
    void CloseFile();
    bool Failed() const { return fFailed; }

    // ---- recorder operations
    void CheckRecorderCapabilities() override;
    void GetDescription(TCFString& name, TCFString& text) override;
    short SelectBlockSize(short) override { return 0; }
    // Reads from the open image; a failed read answers its error.
    short ReadBlocks(long first, long count, char* buffer, short blockSize) override;
    short GetFreeSpace(long* freeSectors) override;
    short WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                    CProgressIndicator* progress) override;
    short Write(char* buffer, long count, short blockSize) override;
    short FinishWriting(short tocType, unsigned char closeDisc) override;
    short FlushCache() override { return 0; }
    short Fixate(char, unsigned char) override { return 0; }
    short RecordTrack(CTrack* track, long sectors) override;
    short WriteTrack(CTrack* track) override;
    short DAOWriteLeadIn(CDisc* disc) override;
    short DAOWriteLeadOut(CDisc*) override { return 0; }
    short DAORecordTrack(CTrack* track, long sectors) override;
    short DAOPrepare(CDisc* disc, unsigned char closeDisc) override;
    short DAOInit(CDisc*, unsigned char) override { return 0; }

protected:
    // The steps of choosing and making the file.
    virtual void CreateImageFile(CDisc* disc, TFSSpec& target, DiskImageOptions& options);
    // The new image, open for writing under its working name; null when the
    // user is to choose again.
    virtual CBigFile* OpenImageFile(CDisc* disc, TFSSpec& target, Int64 size, OSType creator, OSType type,
                                    DiskImageOptions& options);
    // Asks where to save; the silent code 1 when the user cancels.
    virtual void PickFile(TCFString& name, TFSSpec& target, unsigned char offerScramble, bool* scramble,
                          OSType type, DiskImageOptions& options);

    bool LeadingGap() const { return fLeadingGap; }
    bool Scrambles() const { return fScramble; }
    const TFSSpec& WorkingSpec() const { return fWorking; }

private:
    CBigFile* MakeImageFile(CDisc* disc, const TFSSpec& working, bool segmented, OSType& creator,
                            OSType& type, DiskImageOptions& options, bool& remember, TCFString& passphrase);
    void CheckRoom(const TFSSpec& target, Int64 size);
    void RefuseSourceOfDisc(CDisc* disc, const TFSSpec& target);
    bool WritesVideoCueSheet(CDisc* disc) const;
    void CheckCueSheetName(CDisc* disc, const TFSSpec& target);
    TFSSpec MakeWorkingSpec(const TFSSpec& target, bool segmented);
    void RemoveStaleWorkingFiles(const TFSSpec& working);
    // Working names an earlier save may have numbered past a stale one, and
    // the most segments a series has.
    static constexpr long kStaleNumbers = 9;
    static constexpr long kMaxSegments = 999;
    void RememberPassphrase(CBigFile* file, const TCFString& passphrase, const TFSSpec& target, bool remember);
    void SetStatusFormat(const DiskImageOptions& options);
    TCFString ProposedSuffix(CDisc* disc, OSType type);
    void CommitImage();
    void ReplaceWith(const TFSSpec& from, const TFSSpec& to);
    std::unique_ptr<CBigFile> fImageFile;
    CRecorder* fPreviousRecorder = nullptr;
    short fImageBlockSize = 0;
    short fTrackCounter = 1;
    bool fLeadingGap = false;
    bool fScramble = false;
    bool fFailed = false;
    bool fSegmented = false;
    tHeader fHeader = {0, 2, 0, 2};
    // Where the image goes, and the name it is written under until then.
    TFSSpec fTarget;
    TFSSpec fWorking;
    std::vector<char> fScrambled;
    // The image keeps only the user data of the 2056-byte sectors it is given.
    bool fUserDataOnly = false;
    std::vector<char> fUserData;
};
