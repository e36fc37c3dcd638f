// libFuzzer harness for the stream analysis of media files: the input, saved
// as a file named like a VOB set's first member, is read through the media
// reader the factory picks (RIFF CDXA, the regular reader over the set, the
// VOB reader following navigation packs) and analysed by every header parser
// and time measurement, its MPEG sample description made and read back, and
// described as a whole.
// Every failure must be a code, never a fault or a hang.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/media/analysis/CFileBitIO.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/MPEGFileAnalysis.h"
#include "src/media/analysis/MPEGHeaderParsers.h"
#include "src/media/analysis/MPEGSampleDescription.h"
#include "src/media/readers/CMediaReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* tmp = getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kavor-fuzz-media-XXXXXX";
        if (!mkdtemp(folder.data())) std::abort();
        return folder + "/VTS_01_1.VOB";
    }();
    return path;
}

void Analyse(CFileBitIO& io) {
    SequenceInfo sequence;
    const bool video = GetSequenceInfo(io, sequence);
    Is32PullDownStream(io);
    MPEGAudioHdr header;
    GetMPEGAudioHeaderFromMuxedStream(io, header);
    GetMPEGAudioHeaderFromElementaryStream(io, header);
    unsigned char flag = 0;
    GetSectorSize(io, flag);
    GetMuxRateAndFixedFlag(io, flag);
    FileAudioInfo audio;
    GetMuxedPrivateAudioInfo(io, audio);
    GetMPEGFormat(io);
    TimeInfo times;
    GetMuxedVideoTimeInfo(io, sequence.frameRate, times);
    GetElementaryVideoTimeInfo(io, sequence.frameRate, times);
    GetMuxedAudioTimeInfo(io, times);
    GetElementaryAudioTimeInfo(io, times);
    if (IsVOBSource(*io.GetMediaReader())) {
        try {
            GetVOBVideoTimeInfo(*io.GetMediaReader(), times);
        } catch (const LException&) {
        }
    }
    MPEGVideoRecord record;
    record.width = sequence.width;
    record.frameRate = sequence.frameRate;
    MPEGAudioRecord sound;
    MPEGTimeRecord time{times.start, times.end, 0};
    if (Handle description = MakeMPEGSampleDescription(video ? &record : nullptr, &sound, time, times.kind)) {
        FileMPEGInfo info;
        GetMPEGSampleDescriptionInfo(description, info);
        DisposeHandle(description);
    }
}

void FollowNavigationPacks(const TFSSpec& spec) {
    std::unique_ptr<CMediaReader> reader(CMediaReader::CreateMediaReader(spec, true));
    reader->Open();
    std::vector<unsigned char> block(65536);
    for (int i = 0; i < 64 && reader->ReadSome(block.data(), long(block.size())) == long(block.size()); ++i) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return 0;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    const TFSSpec spec(InputPath().c_str());
    try {
        CFileBitIO io(spec);
        Analyse(io);
    } catch (const LException&) {
    }
    try {
        FollowNavigationPacks(spec);
    } catch (const LException&) {
    }
    // The whole description, as a document's media file gets it.
    try {
        CFileInfo info(spec);
        FileMediaInfo media;
        info.GetMediaInfo(media);
        info.GetVideoFormatDescription();
        info.GetAudioFormatDescription();
    } catch (const LException&) {
    }
    FileAudioInfo audio;
    ParseAc3(data, size, audio);
    return 0;
}
