/*
 * Turns an album content file, read through a CQuACReader, into the files of a CD Extra data
 * session inside a CISOBuilder's tree. CreateFromQuAC drives the work: it makes the folders, then
 * builds INFO.CDP, which also collects the language codes in fCountries, and uses those codes to
 * build and name the files of each language. The file makers fill a byte vector and return it as a
 * handle, which AddFile passes to the tree. Places on the disc are not known at this stage, so the
 * records and packets that name other files carry zeros for the finishing pass to fill in.
 */
#include "src/contents/cdextra/CCDplus.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/contents/cdextra/CQuACReader.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kEncoding = CQuACReader::kEncodingSize;
// Twelve bytes of signature, the encoding from byte 12 and a two-byte count at 44 bring the header
// to 46 bytes.
constexpr long kLyricsHeader = 46;
// A packet states its length in one byte, so 255 is the most it can carry.
constexpr size_t kPacketText = 255;

void ThrowIf(OSErr err) {
    if (err) LException::Throw(err);
}

// Copies the bytes into a new handle, which the caller must dispose of or hand on. An empty vector
// gives a handle of length 0, not null, so null keeps its meaning of no data.
Handle ToHandle(const std::vector<UInt8>& bytes) {
    Handle h = NewHandle(long(bytes.size()));
    if (!h) LException::Throw('nilP');
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The handle's bytes, the handle disposed of.
std::vector<UInt8> Take(Handle h) {
    std::vector<UInt8> bytes;
    if (!h) return bytes;
    bytes.assign(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    return bytes;
}

// The tens digit goes into the high four bits and the units into the low four: 37 becomes 3 * 16 +
// 7, or 0x37.
UInt8 BCD(long value) {
    value %= 256;
    return UInt8((value / 10) * 16 + value % 10);
}

TCFString Name(const std::string& text) { return TCFString(text.c_str()); }

} // namespace

// Frames are rounded down and so end at 74, as 999 * 75 / 1000 is 74. For 61,500 ms the bytes are
// 0x01, 0x01 and 0x37, since 500 * 75 / 1000 gives 37.
void Milliseconds2BCD(long milliseconds, unsigned char* out) {
    out[0] = BCD(milliseconds / 60000);
    out[1] = BCD((milliseconds % 60000) / 1000);
    out[2] = BCD((milliseconds % 1000) * 75 / 1000);
}

// Neither pointer is owned, so both objects must outlive this one. A null reader is allowed: the
// file makers then return null and CreateFromQuAC does nothing.
CCDplus::CCDplus(CISOBuilder* builder, CQuACReader* reader) : fReader(reader), fBuilder(builder) {}

CCDplus::~CCDplus() {
    if (!fReadyToWrite && fInfoCDP) DisposeHandle(fInfoCDP);
}

// ---- folders

UInt32 CCDplus::GetRootDir() {
    CISORootDir* root = fBuilder->GetRoot();
    if (!root) LException::Throw(paramErr);
    return root->GetID();
}

// A plain file of this name has subdirectoryID 0 and does not count as the folder. When only
// checking, false leaves id as it was; lookup errors other than fnfErr are thrown, not reported as
// a missing folder.
bool CCDplus::CheckDirectory(UInt32 parent, const TCFString& name, UInt32* id, unsigned char onlyCheck) {
    tISO9660Node node{};
    const OSErr err = fBuilder->GetNodeInfo(parent, name, node);
    if (err == noErr && node.subdirectoryID != 0) {
        *id = node.subdirectoryID;
        return true;
    }
    if (err != noErr && err != fnfErr) LException::Throw(err);
    if (onlyCheck) return false;
    ThrowIf(fBuilder->AddDirectory(parent, name, nullptr, id));
    return true;
}

bool CCDplus::CheckDirectories(unsigned char onlyCheck) {
    UInt32 id = 0;
    // When only checking, a missing PICTURES ends the test before CDPLUS is looked for. Otherwise
    // both folders exist afterwards, or an exception has been thrown.
    if (!CheckDirectory(GetRootDir(), Name("PICTURES"), &id, onlyCheck)) return false;
    return CheckDirectory(GetRootDir(), Name("CDPLUS"), &id, onlyCheck);
}

UInt32 CCDplus::GetCDPLUSdir() {
    UInt32 id = 0;
    CheckDirectory(GetRootDir(), Name("CDPLUS"), &id, false);
    return id;
}

UInt32 CCDplus::GetPICTURESdir() {
    UInt32 id = 0;
    CheckDirectory(GetRootDir(), Name("PICTURES"), &id, false);
    return id;
}

void CCDplus::RemoveISOFileIfExists(UInt32 dir, const TCFString& name) {
    const OSErr err = fBuilder->Remove(dir, name);
    if (err != noErr && err != fnfErr) LException::Throw(err);
}

// Once AddMemoryFile succeeds the tree holds this very handle; when it fails, the handle is
// disposed of here. Null data still removes an older file of the name, so a second run drops
// lyrics or MIDI files the album no longer has.
void CCDplus::AddFile(UInt32 dir, const TCFString& name, Handle data) {
    RemoveISOFileIfExists(dir, name);
    if (!data) return;
    const OSErr err = fBuilder->AddMemoryFile(dir, name, data, true, nullptr);
    if (err) {
        DisposeHandle(data);
        LException::Throw(err);
    }
}

// ---- INFO.CDP

Handle CCDplus::CreateINFOCDP() {
    if (!fReader) return nullptr;
    std::vector<UInt8> info(kInfoCDPSize, 0);
    std::memcpy(info.data(), "CD_PLUS 0100", 12);
    // The 16-byte UPC field is filled with spaces first, so a UPC of 13 digits ends in three
    // spaces, not zero bytes.
    std::memset(info.data() + 12, ' ', 16);
    // A UPC longer than its field is cut to it.
    const std::vector<UInt8> upc = Take(fReader->GetAlbumUPC());
    std::memcpy(info.data() + 12, upc.data(), std::min<size_t>(upc.size(), 16));
    WriteBE16(info.data() + 28, fReader->GetNumDiscs());
    WriteBE16(info.data() + 30, fReader->GetDiscNum());
    const unsigned short countries = fReader->GetNumCountries();
    info[32] = UInt8(countries);
    // The codes are kept in the order of their records: entry i - 1 is the language that
    // SetCountry knows as i, which CreateFromQuAC relies on.
    fCountries.clear();
    for (unsigned short i = 1; i <= countries; ++i) {
        std::array<char, 2> code{};
        fReader->GetCountryCode(i, code.data());
        fCountries.push_back(code);
        // Records are 10 bytes apart from byte 48, so the second starts at 58. The eight bytes
        // after the code stay zero until FinalizeCDPFiles writes the place and length of the
        // language's SUB_INFO file there.
        std::memcpy(info.data() + 48 + 10 * (i - 1), code.data(), 2);
    }
    return ToHandle(info);
}

// ---- SUB_INFO.cc

void CCDplus::AppendPacket(std::vector<UInt8>& packets, UInt16& count, UInt8 id, const UInt8* data, size_t length) {
    packets.push_back(id);
    packets.push_back(UInt8(length));
    packets.insert(packets.end(), data, data + length);
    // The pad byte keeps the next packet at an even offset and is not part of the stated length;
    // WalkPackets skips it by the same rule. Three bytes of data take 2 + 3 + 1 = 6.
    if (length & 1) packets.push_back(0);
    ++count;
}

// A text of 256 bytes or more takes several packets of the same id.
void CCDplus::AppendText(std::vector<UInt8>& packets, UInt16& count, UInt8 id, Handle text) {
    const std::vector<UInt8> bytes = Take(text);
    // A null text adds no packet. An empty handle does add one, of length 0, because the loop
    // below runs before it tests.
    if (!text) return;
    size_t at = 0;
    do {
        // A text of 300 bytes becomes one packet of 255 bytes and one of 45.
        const size_t n = std::min(kPacketText, bytes.size() - at);
        AppendPacket(packets, count, id, bytes.data() + at, n);
        at += n;
    } while (at < bytes.size());
}

// Genres are numbered from 1 in the reader and cut to kMaxGenres here. With none, a packet of
// length 0 is still written. The track number is used only when album is false.
void CCDplus::AppendGenres(std::vector<UInt8>& packets, UInt16& count, unsigned char number, bool album, short track) {
    const int n = std::min<int>(number, kMaxGenres);
    std::vector<UInt8> genres(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        const UInt16 genre = album ? fReader->GetAlbumGenre(UInt8(i + 1)) : fReader->GetTrackGenre(track, UInt8(i + 1));
        WriteBE16(genres.data() + 2 * i, genre);
    }
    AppendPacket(packets, count, 0x41, genres.data(), genres.size());
}

Handle CCDplus::CreateSUB_INFO(short country) {
    if (!fReader) return nullptr;
    // The language must be chosen before any text is fetched, as the getters below take no
    // language of their own.
    fReader->SetCountry(UInt16(country));
    std::vector<UInt8> file(kSubInfoHeader, 0);
    std::memcpy(file.data(), "SUB_INFO0100", 12);
    fReader->GetAlbumEncoding(file.data() + 12);
    UInt16 count = 0;
    // Track "00" opens the album's block. The finishing pass takes the packets that follow as the
    // album's until the next 0x01 packet.
    const UInt8 album[2] = {'0', '0'};
    AppendPacket(file, count, 0x01, album, 2);
    AppendText(file, count, 0x02, fReader->GetAlbumTitle());
    AppendText(file, count, 0x03, fReader->GetAlbumUPC());
    AppendText(file, count, 0x04, fReader->GetAlbumISBN());
    AppendText(file, count, 0x05, fReader->GetAlbumCopyright());
    AppendText(file, count, 0x06, fReader->GetAlbumTitle());
    AppendText(file, count, 0x07, fReader->GetAlbumNotes());
    AppendText(file, count, 0x08, fReader->GetAlbumPrimaryArtist());
    AppendText(file, count, 0x09, fReader->GetAlbumSecondaryArtist());
    AppendText(file, count, 0x0A, fReader->GetAlbumComposer());
    AppendText(file, count, 0x0B, fReader->GetAlbumOriginalComposer());
    AppendText(file, count, 0x0C, fReader->GetAlbumCreationDate());
    AppendText(file, count, 0x0D, fReader->GetAlbumPublishedDate());
    AppendText(file, count, 0x0E, fReader->GetAlbumPublisher());
    // Forty zero bytes hold the room that FinalizePicturePacket later fills in place; a shorter
    // packet would be passed over.
    const UInt8 picture[kPictureReferenceSize] = {};
    AppendPacket(file, count, 0x30, picture, sizeof picture);
    AppendGenres(file, count, fReader->GetNumAlbumGenres(), true, 0);
    const short tracks = fReader->GetNumTracks();
    for (short t = 1; t <= tracks; ++t) {
        const UInt16 track = UInt16(t);
        // Track 7 becomes "07". FinalizeCDPFiles builds the LYRICS and TRACK file names from these
        // digits, so they must agree with the t % 100 names in CreateFromQuAC.
        const UInt8 digits[2] = {UInt8('0' + t / 10 % 10), UInt8('0' + t % 10)};
        AppendPacket(file, count, 0x01, digits, 2);
        AppendText(file, count, 0x02, fReader->GetTrackTitle(track));
        AppendText(file, count, 0x05, fReader->GetTrackCopyright(track));
        AppendText(file, count, 0x06, fReader->GetTrackTitle(track));
        AppendText(file, count, 0x07, fReader->GetTrackNotes(track));
        AppendText(file, count, 0x08, fReader->GetTrackPrimaryArtist(track));
        AppendText(file, count, 0x09, fReader->GetTrackSecondaryArtist(track));
        AppendText(file, count, 0x0A, fReader->GetTrackComposer(track));
        AppendText(file, count, 0x0B, fReader->GetTrackOriginalComposer(track));
        AppendText(file, count, 0x0C, fReader->GetTrackCreationDate(track));
        AppendText(file, count, 0x0D, fReader->GetTrackPublishedDate(track));
        AppendText(file, count, 0x0E, fReader->GetTrackPublisher(track));
        AppendText(file, count, 0x0F, fReader->GetTrackISRC(track));
        const UInt8 reference[8] = {};
        // Only the existence of a first piece of lyrics matters here, but its handle must still be
        // disposed of. Starting over makes the reader begin at the first piece, wherever an
        // earlier reading stopped.
        fReader->StartLyricsOver();
        unsigned long time = 0;
        if (Handle first = fReader->GetLyrics(track, &time)) {
            DisposeHandle(first);
            AppendPacket(file, count, 0x21, reference, sizeof reference);
        }
        if (fReader->HasTrackMIDIData(track)) AppendPacket(file, count, 0x40, reference, sizeof reference);
        AppendGenres(file, count, fReader->GetNumTrackGenres(track), false, t);
        // A tempo or key of 0 counts as not given and gets no packet.
        if (const UInt8 tempo = fReader->GetTrackTempo(track)) AppendPacket(file, count, 0x42, &tempo, 1);
        if (const UInt8 key = fReader->GetTrackKey(track)) AppendPacket(file, count, 0x43, &key, 1);
    }
    // The count is known only now. The header's address is fetched afresh because appending may
    // have moved the vector's storage.
    WriteBE16(file.data() + 44, count);
    return ToHandle(file);
}

// ---- LYRICSnn.cc

Handle CCDplus::CreateLYRICS(short country, short track) {
    if (!fReader) return nullptr;
    fReader->SetCountry(UInt16(country));
    fReader->StartLyricsOver();
    unsigned long time = 0;
    Handle text = fReader->GetLyrics(UInt16(track), &time);
    // Without a first piece there is no file at all, rather than one with a count of 0.
    if (!text) return nullptr;
    std::vector<UInt8> file(kLyricsHeader, 0);
    std::memcpy(file.data(), "LYRICS  0100", 12);
    UInt16 count = 0;
    while (text) {
        const std::vector<UInt8> bytes = Take(text);
        // Unlike AppendText, this cuts a piece at 255 bytes and does not split it. A piece of five
        // bytes takes 1 length byte, 3 of time, 5 of text and 1 of padding: 10 in all.
        const size_t n = std::min<size_t>(bytes.size(), 255);
        file.push_back(UInt8(n));
        UInt8 bcd[3];
        Milliseconds2BCD(long(time), bcd);
        file.insert(file.end(), bcd, bcd + 3);
        file.insert(file.end(), bytes.begin(), bytes.begin() + long(n));
        if (n & 1) file.push_back(0);
        ++count;
        text = fReader->GetLyrics(UInt16(track), &time);
    }
    WriteBE16(file.data() + 44, count);
    fReader->GetTrackLyricsEncoding(UInt16(track), file.data() + 12);
    return ToHandle(file);
}

// ---- the tree

void CCDplus::CreateFromQuAC() {
    if (!fReader) return;
    CheckDirectories(false);
    const UInt32 cdplus = GetCDPLUSdir();
    // INFO.CDP comes first because building it fills fCountries, which the loop below runs over.
    Handle info = CreateINFOCDP();
    if (fInfoCDP && !fReadyToWrite) DisposeHandle(fInfoCDP);
    fInfoCDP = info;
    AddFile(cdplus, Name("INFO.CDP"), info);
    const short tracks = fReader->GetNumTracks();
    for (size_t i = 1; i <= fCountries.size(); ++i) {
        const std::string code = CodeText(fCountries[i - 1].data());
        AddFile(cdplus, Name("SUB_INFO." + code), CreateSUB_INFO(short(i)));
        for (short t = 1; t <= tracks; ++t) {
            char name[16];
            std::snprintf(name, sizeof name, "LYRICS%02d.%s", t % 100, code.c_str());
            AddFile(cdplus, Name(name), CreateLYRICS(short(i), t));
        }
    }
    // The MIDI data is the music's, the same in every language: the first
    // language's is taken.
    if (!fCountries.empty()) fReader->SetCountry(1);
    for (short t = 1; t <= tracks; ++t) {
        char name[16];
        std::snprintf(name, sizeof name, "TRACK%02d.MID", t % 100);
        AddFile(cdplus, Name(name), fReader->HasTrackMIDIData(UInt16(t)) ? fReader->GetTrackMIDIData(UInt16(t)) : nullptr);
    }
    AddJacket();
    AddQuACFileToBuilder(*fBuilder, fReader->GetQuACFileSpec());
}

// The picture's handle is disposed of here on success and on failure; the converted copy goes to
// AddFile.
void CCDplus::AddJacket() {
    if (!fReader->HasAlbumFrontJacketPicture()) return;
    Handle picture = fReader->GetAlbumFrontJacketPicture();
    if (!picture) return;
    Handle jfif = nullptr;
    try {
        CheckForQuickTime();
        jfif = ConvertPICTtoJFIF(reinterpret_cast<Picture**>(picture));
    } catch (...) {
        DisposeHandle(picture);
        throw;
    }
    DisposeHandle(picture);
    AddFile(GetPICTURESdir(), Name("JACKET01.00J"), jfif);
}

void CCDplus::CheckAUTORUN() {
    tISO9660Node node{};
    if (fBuilder->GetNodeInfo(GetRootDir(), Name("AUTORUN.INF"), node) == noErr) return;
    static const char kText[] = "[autorun]\r\n";
    Handle data = NewHandle(11);
    if (!data) return;
    // Nine characters, a carriage return and a line feed make 11 bytes; the string's closing zero
    // stays out of the file.
    std::memcpy(*data, kText, 11);
    FInfo info{};
    info.fdType = 'TEXT';
    info.fdCreator = 'R*ch';
    // The file only helps some systems start the disc: a failure to add it
    // stops nothing.
    if (fBuilder->AddMemoryFile(GetRootDir(), Name("AUTORUN.INF"), data, true, &info) != noErr) DisposeHandle(data);
}

void CCDplus::AddQuACFileToBuilder(CISOBuilder& builder, const TFSSpec& file) {
    CISORootDir* root = builder.GetRoot();
    if (!root) LException::Throw(paramErr);
    const FSSpec classic = file.GetFSSpec();
    tISO9660Node node{};
    // Only a copy directly in the root counts: the same file found in a subfolder is still added
    // to the root.
    if (builder.FindFSSpec(classic, &node) && node.dirID == root->GetID()) return;
    ThrowIf(builder.AddHFSNode(root->GetID(), file, nullptr, false, nullptr, nullptr));
}

// The caller owns the new builder. If setting it up throws, it is deleted here first.
CISOBuilder* CCDplus::CreateNewISOBuilder(const TFSSpec* spec) {
    auto* builder = new CISOBuilder;
    try {
        builder->SetNaming(CISOBuilder::kNamingISO);
        builder->SetAppendVersionNumbers(true);
        builder->SetDiscType(3);
        if (spec)
            ThrowIf(builder->AddHFSNode(0, *spec, nullptr, true, nullptr, nullptr));
        else
            ThrowIf(builder->AddDirectory(0, TCFString(kMessages, kFolderNameItem), nullptr, nullptr));
    } catch (...) {
        delete builder;
        throw;
    }
    return builder;
}
