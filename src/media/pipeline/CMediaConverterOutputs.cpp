// What a conversion leaves besides its stream: the elementary files of pass 1
// with their temporary names and the AIFF header of a PCM one, and the
// navigation-pack files exchanged with the DVD authoring.
#include "src/media/pipeline/CMediaConverter.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr SInt32 kAIFFTooLongErr = -1310;
// Three chunks make the 54 bytes: 12 for FORM with its type, 26 for COMM and 16 for SSND up to the
// first sample. The queues that write PCM get the same 54 as their start offset, so the two must
// change together.
constexpr long kAIFFHeaderSize = 54;
constexpr long kNavPackSize = 2048;
// Four question marks, the type and creator of a file nobody claims.
constexpr UInt32 kUnknownType = 0x3F3F3F3F;
// The longest base kept whole: a longer one is cut (at a character boundary)
// and tagged with its source's whole path, so that the tag and the suffixes
// still fit the file system's 255 bytes and two cut names stay apart.
constexpr size_t kLongestBase = 200;
// The longest temporary name: "._" before it, its Finder information still
// fits in 255 bytes.
constexpr size_t kLongestName = 253;
constexpr size_t kTagSize = 9;
constexpr std::string_view kTemporarySuffix = ".tmp";

void Put32(unsigned char*& p, UInt32 value) {
    WriteBE32(p, value);
    p += 4;
}

void Put16(unsigned char*& p, UInt16 value) {
    WriteBE16(p, value);
    p += 2;
}

// The 80-bit extended form of a whole sample rate.
void PutExtended(unsigned char*& p, double value) {
    // For 44100, frexp gives 0.6729 and exponent 16: the biased exponent is 15 + 16383 = 0x400E
    // and the mantissa starts with 0xAC44, so the bytes are 40 0E AC 44 and six zeros. Zero or a
    // negative value leaves ten zero bytes.
    std::memset(p, 0, 10);
    if (value > 0) {
        int exponent = 0;
        double mantissa = std::frexp(value, &exponent); // value = mantissa × 2^exponent, 0.5 ≤ m < 1
        const UInt16 biased = UInt16(exponent - 1 + 16383);
        // The mantissa is at least 0.5, so the top bit is set: this format stores the leading one,
        // unlike a double.
        const UInt64 bits = UInt64(std::ldexp(mantissa, 64));
        p[0] = UInt8(biased >> 8);
        p[1] = UInt8(biased);
        for (int i = 0; i < 8; ++i)
            p[2 + i] = UInt8(bits >> (56 - 8 * i));
    }
    p += 10;
}

// FNV-1a: a short tag that tells apart sources whose cut names are equal.
std::string PathTag(const std::string& path) {
    UInt32 hash = 2166136261u;
    for (unsigned char c : path)
        hash = (hash ^ c) * 16777619u;
    char tag[10];
    std::snprintf(tag, sizeof tag, "~%08X", unsigned(hash));
    return tag;
}

// At most bytes long, cut before a UTF-8 continuation byte, tagged.
std::string CutAndTag(std::string name, size_t bytes, const std::string& path) {
    // bytes must not exceed name.size(), which both callers check first. If name[200] is the
    // second byte of a character, cut steps back to 199, its lead byte, and the whole character
    // goes.
    size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.erase(cut);
    return name + PathTag(path);
}

std::string BaseName(const TFSSpec& source) {
    const std::string path = source.GetPosixPath();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    // A dot in first place, as in .clip, starts the name and not an extension.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.size() > kLongestBase ? CutAndTag(name, kLongestBase, path) : name;
}

const char* SystemSuffix(SInt32 system) {
    switch (system) {
    case mediaSettingsSystem_VCD: return "vcd";
    case mediaSettingsSystem_SVCD: return "svcd";
    case mediaSettingsSystem_DVD: return "dvd";
    case mediaSettingsSystem_DV: return "dv";
    default: return "mpg";
    }
}

} // namespace

std::string CMediaConverter::WorkFolderFor(const TFSSpec& source) const {
    if (fWorkFolder.IsValid()) return fWorkFolder.GetPosixPath();
    std::string path = source.GetPosixPath();
    return path.substr(0, path.rfind('/'));
}

TFSSpec CMediaConverter::GetTempVideoTFSSpec(const TFSSpec& source, const TMediaSettingsVideo& settings) const {
    const char* extension = settings.format == mediaSettingsVideoFormat_MPEG1 ? "m1v" : "m2v";
    // /v/film.mov converted to MPEG-2 for a DVD gives /v/film.dvd.m2v; the system in the name
    // keeps the results for different targets apart.
    const std::string path = WorkFolderFor(source) + "/" + BaseName(source) + "." +
                             SystemSuffix(fSettings.systemType) + "." + extension;
    return TFSSpec(path.c_str());
}

TFSSpec CMediaConverter::GetTempAudioTFSSpec(const TFSSpec& source, const TMediaSettingsAudio& settings) const {
    const char* extension = settings.format == mediaSettingsAudioFormat_LPCM  ? "aif"
                            : settings.format == mediaSettingsAudioFormat_AC3 ? "ac3"
                                                                               : "mp2";
    const std::string path = WorkFolderFor(source) + "/" + BaseName(source) + "." +
                             SystemSuffix(fSettings.systemType) + "." + extension;
    return TFSSpec(path.c_str());
}

TFSSpec CMediaConverter::MakeFileTemporary(const TFSSpec& spec) {
    const std::string path = spec.GetPosixPath();
    const size_t start = path.rfind('/') + 1;
    std::string name = path.substr(start);
    // A name of up to 249 bytes is kept. From 250 on it is cut to at most 240, and 240 + 9 for the
    // tag + 4 for .tmp makes 253.
    if (name.size() + kTemporarySuffix.size() > kLongestName)
        name = CutAndTag(name, kLongestName - kTemporarySuffix.size() - kTagSize, path);
    return TFSSpec((path.substr(0, start) + name + std::string(kTemporarySuffix)).c_str());
}

void CMediaConverter::FinalizeTempFile(const TFSSpec& temporary, const TFSSpec& permanent) {
    const std::string from = temporary.GetPosixPath(), to = permanent.GetPosixPath();
    if (std::rename(from.c_str(), to.c_str()) != 0) std::remove(from.c_str());
}

void CMediaConverter::DeletePartialFiles() {
    // A pass can fail before a listed file was created, hence the check.
    for (const TFSSpec& spec : fPartialFiles)
        if (spec.Exists()) UFSSpec::Delete(spec, false);
    fPartialFiles.clear();
}

void CMediaConverter::WriteAIFFHeader(CBigFile& file, long sampleRate, long channels) {
    const SInt64 length = file.GetLength().Value();
    if (length > 2147483647) LException::Throw(kAIFFTooLongErr);
    // A 48 kHz stereo file of 1920054 bytes gives n = 1920000, a FORM size of 1920046, 480000
    // sample frames of 4 bytes and an SSND size of 1920008. A file shorter than the header counts
    // as holding no samples.
    const UInt32 n = UInt32(std::max<SInt64>(0, length - kAIFFHeaderSize));
    const long frameBytes = 2 * std::max(1L, channels);
    unsigned char header[kAIFFHeaderSize];
    unsigned char* p = header;
    Put32(p, 'FORM');
    Put32(p, UInt32(n + kAIFFHeaderSize - 8));
    Put32(p, 'AIFF');
    Put32(p, 'COMM');
    Put32(p, 18);
    Put16(p, UInt16(channels));
    Put32(p, UInt32(n / frameBytes));
    Put16(p, 16);
    PutExtended(p, double(sampleRate));
    Put32(p, 'SSND');
    Put32(p, n + 8);
    Put32(p, 0);
    Put32(p, 0);
    file.SetMark(0);
    file.WriteSome(header, kAIFFHeaderSize);
}

void CMediaConverter::FinishLPCMFile() {
    // Runs after the pass's threads have ended, because the sizes in the header come from the
    // file's final length.
    CBigFile file(fPass2Audio, false);
    file.Open(fsRdWrPerm);
    WriteAIFFHeader(file, fSettings.audio.sampleRate, fSettings.audio.channels);
    file.Close();
}

// --- Navigation packs

void CMediaConverter::PutNV_PCK_Info(const NV_PCK_Info& info) {
    if (fCurrentPass != 1) return;
    // The lock is shared with CloseSideFiles, so the file cannot be closed and reset between its
    // opening and the write.
    std::lock_guard<std::mutex> guard(fNavLock);
    if (fHasNavInfo) {
        if (!fNavInfoFile) {
            if (!fNavInfoSpec.Exists()) UFSSpec::CreateFile(fNavInfoSpec, kUnknownType, kUnknownType);
            fNavInfoFile = std::make_unique<CBigFile>(fNavInfoSpec, false);
            fNavInfoFile->Open(fsRdWrPerm);
            // Records go behind those already there, also when the file is reopened after
            // CloseSideFiles.
            fNavInfoFile->SetMark(fNavInfoFile->GetLength());
        }
        unsigned char record[NV_PCK_Info::kRecordSize];
        NV_PCK_InfoToBytes(info, record);
        fNavInfoFile->WriteSome(record, NV_PCK_Info::kRecordSize);
    }
    fMediaInformation->AddMediaInformation(info);
}

bool CMediaConverter::GetNV_PCK_Data(unsigned char* sector) {
    if (fCurrentPass != 2) return false;
    std::lock_guard<std::mutex> guard(fNavLock);
    if (fHasNavData && !fNavDataFile) {
        if (!fNavDataSpec.Exists()) {
            // A missing file switches the data off, so later packs do not look for it again.
            fHasNavData = false;
            return false;
        }
        fNavDataFile = std::make_unique<CBigFile>(fNavDataSpec, false);
        fNavDataFile->Open(fsRdPerm);
    }
    if (!fNavDataFile) return false;
    // The file stays open between calls, so successive calls get successive 2048-byte sectors; the
    // file must hold them in the order the packs are asked for.
    fNavDataFile->ReadSome(sector, kNavPackSize);
    return true;
}

void CMediaConverter::CloseSideFiles() {
    std::lock_guard<std::mutex> guard(fNavLock);
    for (auto* file : {&fNavInfoFile, &fNavDataFile}) {
        if (!*file) continue;
        // A failed close of one file must not keep the other open. After the reset the next pack
        // opens its file afresh, the navigation data again from its first sector.
        try {
            (*file)->Close();
        } catch (...) {
        }
        file->reset();
    }
}
