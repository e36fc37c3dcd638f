// The files of a CD Extra disc's data session, made from an album content
// file into an ISO 9660 tree as memory files: INFO.CDP and, per language,
// SUB_INFO.cc and LYRICSnn.cc in CDPLUS, TRACKnn.MID for tracks with MIDI
// data, and AUTORUN.INF and the album content file in the root. Every
// number in them is big-endian.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <array>
#include <string>
#include <vector>

class CISOBuilder;
class CQuACReader;
class TFSSpec;
struct ImageDescription;
struct Picture;

class CCDplus {
public:
    static constexpr long kInfoCDPSize = 2048;
    static constexpr long kSubInfoHeader = 46;
    static constexpr long kPictureReferenceSize = 40;
    static constexpr int kMaxGenres = 4;
    static constexpr short kMessages = 24000;
    // String-list 24000 item 9 names the CD Extra folder of a Mac volume.
    static constexpr short kFolderNameItem = 9;

    CCDplus(CISOBuilder* builder, CQuACReader* reader);
    ~CCDplus();
    CCDplus(const CCDplus&) = delete;
    CCDplus& operator=(const CCDplus&) = delete;

    bool ReadyToWrite() const { return fReadyToWrite; }

    UInt32 GetRootDir();
    UInt32 GetCDPLUSdir();
    UInt32 GetPICTURESdir();
    // Whether the folder is there (made unless only checking).
    bool CheckDirectory(UInt32 parent, const TCFString& name, UInt32* id, unsigned char onlyCheck);
    bool CheckDirectories(unsigned char onlyCheck);
    void RemoveISOFileIfExists(UInt32 dir, const TCFString& name);

    // New blocks, the caller's; null without a reader (or lyrics).
    Handle CreateINFOCDP();
    Handle CreateSUB_INFO(short country);
    Handle CreateLYRICS(short country, short track);

    void CreateFromQuAC();
    void CheckAUTORUN();
    static void AddQuACFileToBuilder(CISOBuilder& builder, const TFSSpec& file);
    // A new tree of naming 0 with version numbers, for an XA disc; its root
    // is the item, or a folder named after the CD Extra folder.
    static CISOBuilder* CreateNewISOBuilder(const TFSSpec* spec);

    // ---- pictures
    // PICTURES holds the album's jacket, and each still its picture; a
    // jacket without a still of a pair gets the stock still.
    bool CheckPictureIntegrity();
    // name: the picture's, changed in place to the still's.
    void AddMPEGIfMissing(std::string& name, char first, char second, short resourceBase);

    // ---- finishing the files once the tree is laid out
    // INFO.CDP and the SUB_INFO files of its languages, in memory.
    void TouchCDPFiles();
    // INFO.CDP as the first file, at sector 75 of the volume.
    void DoPolishLayout();
    void FinishCDplusFirst();
    void FinishCDplusSecond();
    // The places of the SUB_INFO, lyrics and MIDI files in INFO.CDP and
    // the SUB_INFO packets.
    void FinalizeCDPFiles();
    // The places of the pictures and their stills in the picture packets.
    void FinalizePictures();
    void FinalizePicturePacket(UInt8* data, const char* digits);
    void GetMPEGInfo(const std::string& name, unsigned char kind, char first, char second, UInt8* entry);
    // The tree of the volume's CD Extra folder, checked and finished.
    static void CheckCDPlusHierarchy(CISOBuilder* builder, short volume);

    // ---- the CD Extra folder of a Mac volume
    // Makes the CD Extra folder of the album file's volume from the file.
    static void ProcessQuacFile(const TFSSpec& file);
    // The tree's root and its folders' memory files into the volume's CD
    // Extra folder.
    static void DumpToVolume(CISOBuilder* builder, short volume);
    static std::vector<TFSSpec> FindQuACFiles(short volume);

    // The codes of INFO.CDP's languages, as file names use them.
    static std::string CodeText(const char code[2]) { return std::string(code, 2); }

private:
    // The file's data as a memory file of the tree (read from its disk file
    // when it has none yet); null when the file is missing.
    Handle LoadFileData(UInt32 dir, const TCFString& name);
    // Each packet of a SUB_INFO file; throws when one leaves the data.
    template <typename Visit> void WalkPackets(Handle file, const TCFString& name, Visit visit);
    void PlaceOf(UInt32 dir, const std::string& name, UInt8* out);
    bool HasPicture(const std::string& name);
    static void LoopBuilder(CISOBuilder& builder, const TFSSpec& folder, UInt32 dir, bool top);
    static void FileToHFS(const TFSSpec& folder, const struct tISONode& node);
    static TFSSpec MyCreateDirectory(const TFSSpec& parent, const TCFString& name);
    void AddFile(UInt32 dir, const TCFString& name, Handle data);
    // The album's front jacket as JACKET01.00J in PICTURES.
    void AddJacket();
    void AppendText(std::vector<UInt8>& packets, UInt16& count, UInt8 id, Handle text);
    static void AppendPacket(std::vector<UInt8>& packets, UInt16& count, UInt8 id, const UInt8* data, size_t length);
    void AppendGenres(std::vector<UInt8>& packets, UInt16& count, unsigned char number, bool album, short track);

    Handle fInfoCDP = nullptr;
    CQuACReader* fReader;
    CISOBuilder* fBuilder;
    std::vector<std::array<char, 2>> fCountries;
    std::vector<UInt32> fSubInfo;
    short fJacketState = 0;
    long fPictureIndex = 0;
    bool fReadyToWrite = true;
};

// Whether the system's time zone lies between 4 hours west and 3 hours east
// of Greenwich: then stills are made for PAL players.
bool Europe();

// Milliseconds as minutes, seconds and frames (75 a second) in BCD.
void Milliseconds2BCD(long milliseconds, unsigned char* out);

// Stops with a message when the picture libraries are missing or too old.
void CheckForQuickTime();
// The picture (PNG data here) as JFIF data, a new handle; none for none.
Handle ConvertPICTtoJFIF(Picture** picture);
// Compressed JPEG data as a JFIF file: -50 for data of another codec, -1
// when no start-of-image marker opens it.
Handle MakeJFIF(char** jpeg, ImageDescription** description);
