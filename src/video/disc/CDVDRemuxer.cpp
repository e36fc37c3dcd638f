/*
 * Checks a movie's streams, splits them into files and multiplexes them again as a title.
 * ProbeSource walks the packets at the start of the source and fills the DVDSourceFormat that Mux
 * later relies on, so probing comes first. Demux pulls the source through FileInput, which also
 * keeps the program answering, and StreamFiles sorts the result into a video and an audio file.
 * Mux reads those files from their beginning at each call, so they must be complete by then and
 * can be multiplexed repeatedly. CollectRecords is a Mux whose client stores the VOBU records.
 */
#include "src/video/disc/CDVDRemuxer.h"

#include "base/Endian.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/analysis/CMediaInformation.h"
#include "src/media/pipeline/CMediaMuxerMulti.h"
#include "src/media/pipeline/CMediaMuxerNV_PCKClient.h"
#include "src/media/streams/BitIO.h"
#include "src/media/streams/CDemuxer.h"
#include "src/media/streams/CDemuxerControl.h"
#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"
#include "src/media/streams/CMuxer.h"
#include "src/media/streams/CMuxerDataStream.h"
#include "src/media/streams/CMuxerInputAC3Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerInputPCMAudio.h"
#include "src/media/streams/CMuxerOutput.h"
#include "src/media/streams/TMediaSettingsDVD.h"
#include "src/video/disc/CDVDEncodingPace.h"
#include "src/video/dvd/UNavPack.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The probe sees no further than this, so a stream whose first packet comes later is not found.
constexpr long kProbeBytes = 1024 * 1024;

TCFString Text(const char* text) { return TCFString(text, kCFStringEncodingUTF8); }

// Reads the first bytes of a file.
std::vector<unsigned char> ReadStart(const TFSSpec& file) {
    CBigFile in(file, false);
    in.Open(fsRdPerm);
    // The minimum is taken in 64 bits before narrowing, so a large file cannot overflow the long.
    // An empty file gives an empty vector, which ProbeSource refuses.
    const long n = long(std::min<SInt64>(in.GetLength().Value(), kProbeBytes));
    std::vector<unsigned char> bytes(size_t(std::max(0L, n)));
    try {
        if (n > 0) in.Read(bytes.data(), n, 0);
    } catch (...) {
        in.Close();
        throw;
    }
    in.Close();
    return bytes;
}

bool StartCodeAt(const std::vector<unsigned char>& b, size_t at, unsigned char code) {
    // The length test comes first, so any offset may be asked about, even one past the end.
    return at + 4 <= b.size() && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1 && b[at + 3] == code;
}

// Finds the first packet of a stream in a program stream; the offset of its
// payload, or 0.
size_t FindPayload(const std::vector<unsigned char>& b, bool (*wanted)(const unsigned char*, size_t)) {
    size_t at = 0;
    while (at + 14 <= b.size()) {
        if (!StartCodeAt(b, at, 0xBA)) return 0;
        // An MPEG-2 pack header has 14 bytes plus as many stuffing bytes as the low three bits of
        // its last byte say: 0xFA gives 2, so the packets start 16 bytes on.
        at += 14 + (b[at + 13] & 7);
        while (at + 6 <= b.size() && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1 && b[at + 3] != 0xBA) {
            const size_t length = ReadBE16(b.data() + at + 4);
            const unsigned char id = b[at + 3];
            // System headers, padding and private stream 2 (0xBB, 0xBE, 0xBF) have no header
            // length at byte 8, so they are stepped over without looking for a payload.
            if (id != 0xBB && id != 0xBE && id != 0xBF && at + 9 <= b.size()) {
                // Byte 8 counts the optional header bytes after the first nine: with a 5 there,
                // the payload starts 14 bytes into the packet.
                const size_t payload = at + 9 + b[at + 8];
                // The payload must begin inside both the buffer and its own packet, so the test
                // function can read the payload's first byte.
                if (payload < b.size() && payload < at + 6 + length && wanted(b.data() + at, payload - at))
                    return payload;
            }
            // The length field does not count the six bytes before its own end.
            at += 6 + length;
        }
    }
    // 0 cannot be mistaken for a payload, since a pack header always lies before one.
    return 0;
}

bool IsVideoPacket(const unsigned char* p, size_t) { return p[3] == 0xE0; }
bool IsAudioPacket(const unsigned char* p, size_t header) {
    if (p[3] >= 0xC0 && p[3] <= 0xC7) return true;
    // Private stream 1 carries several kinds of data, told apart by the first payload byte: 0x80
    // to 0x87 is AC-3, 0xA0 to 0xA7 LPCM. Others, such as subpictures, do not count as sound.
    return p[3] == 0xBD && ((p[header] & 0xF8) == 0x80 || (p[header] & 0xF8) == 0xA0);
}

class FileInput : public CDemuxerInput {
public:
    FileInput(CBigFile& file, CDVDEncodingPace& pace) : fFile(file), fPace(pace), fLength(file.GetLength().Value()) {}
    long GetData(void* buffer, long count) override {
        // The demuxer's reads set the pace: a cancel is thrown from here, out through the demuxer,
        // to Demux, which closes the source.
        fPace.Step();
        if (count <= 0) return 0;
        // A request that reaches past the end fails as a whole, with nothing read and the position
        // unmoved.
        if (fAt + count > fLength) return -39;
        fFile.Read(buffer, count, fAt);
        fAt += count;
        return 0;
    }

private:
    CBigFile& fFile;
    CDVDEncodingPace& fPace;
    SInt64 fLength, fAt = 0;
};

class StreamFiles : public CDemuxerOutput {
public:
    StreamFiles(CBigFile& video, CBigFile& audio) : fVideo(video), fAudio(audio) {}
    long PutData(long streamID, const void* data, long count) override {
        // Each file has its own write position, since packets of the two streams alternate.
        // Whatever is not stream 0xE0 goes to the audio file.
        CBigFile& to = streamID == 0xE0 ? fVideo : fAudio;
        SInt64& at = streamID == 0xE0 ? fVideoAt : fAudioAt;
        to.Write(const_cast<void*>(data), count, at);
        at += count;
        return 0;
    }

private:
    CBigFile& fVideo;
    CBigFile& fAudio;
    SInt64 fVideoAt = 0, fAudioAt = 0;
};

class FileStream : public CMuxerDataStream {
public:
    FileStream(CBigFile& file, long capacity) : CMuxerDataStream(capacity), fFile(file), fLength(file.GetLength().Value()) {}
    long ReadData(void* buffer, long& count) override {
        // count comes in as the room and goes out as the bytes delivered: with 100 bytes left, a
        // request for 2048 gives 100 and the next one 0. The end is no error; only the count shows
        // it.
        count = long(std::min<SInt64>(count, fLength - fAt));
        if (count > 0) fFile.Read(buffer, count, fAt);
        fAt += count;
        return 0;
    }

private:
    CBigFile& fFile;
    SInt64 fLength, fAt = 0;
};

class Records : public CMediaMuxerNV_PCKClient {
public:
    explicit Records(CMediaInformation& info) : fInfo(info) {}
    // A reference picture ends after the navigation pack; an end reported at
    // the pack's own sector (a picture type noted as the unit began) is none.
    void PutNV_PCK_Info(const NV_PCK_Info& record) override {
        NV_PCK_Info r = record;
        SInt32 ends[3] = {};
        int n = 0;
        // The ends that remain move to the front and the rest become 0: with start sector 1000,
        // the ends 1000, 1012 and 1030 are stored as 1012, 1030 and 0.
        for (SInt32 end : {r.refEndSector1, r.refEndSector2, r.refEndSector3})
            if (end > r.startSector) ends[n++] = end;
        r.refEndSector1 = ends[0];
        r.refEndSector2 = ends[1];
        r.refEndSector3 = ends[2];
        fInfo.AddMediaInformation(r);
    }

private:
    CMediaInformation& fInfo;
};

} // namespace

bool CDVDRemuxer::ProbeSource(const TFSSpec& file, DVDSourceFormat& format, TCFString& why) {
    format = DVDSourceFormat{};
    const std::vector<unsigned char> b = ReadStart(file);
    // The top bits 01 after the start code mark an MPEG-2 pack. The size test stands before the
    // access to b[4], so short files are refused without reading past the end.
    if (!StartCodeAt(b, 0, 0xBA) || b.size() < 14 || (b[4] & 0xC0) != 0x40) {
        why = Text("it is not an MPEG-2 program stream");
        return false;
    }
    const size_t video = FindPayload(b, IsVideoPacket);
    if (video == 0 || !StartCodeAt(b, video, 0xB3) || video + 12 > b.size()) {
        why = Text("its video does not start with an MPEG sequence header");
        return false;
    }
    // Width and height are 12 bits each, packed into three bytes: 2D 02 40 gives 0x2D0 = 720 and
    // 0x240 = 576.
    format.width = long(b[video + 4]) << 4 | b[video + 5] >> 4;
    format.height = long(b[video + 5] & 0xF) << 8 | b[video + 6];
    // In the sequence header, aspect code 3 is 16:9, and rate codes 3 and 4 are 25 and 29.97
    // frames a second. Other rates are refused below, so a format that is not pal is then 29.97.
    const int aspect = b[video + 7] >> 4, rate = b[video + 7] & 0xF;
    format.wide = aspect == 3;
    format.pal = rate == 3;
    const bool widthOK = format.width == 720 || format.width == 704 || format.width == 352;
    // The half heights 288 and 240 are accepted only together with width 352.
    const bool heightOK = format.pal ? (format.height == 576 || (format.width == 352 && format.height == 288))
                                     : (format.height == 480 || (format.width == 352 && format.height == 240));
    if ((rate != 3 && rate != 4) || !widthOK || !heightOK) {
        why = Text("its picture size or frame rate is not one of DVD-Video's");
        return false;
    }
    const size_t afterHeader = video + 12;
    bool mpeg2 = false;
    // MPEG-2 video has an extension start code (0xB5) after the sequence header, which MPEG-1
    // lacks. Up to 128 bytes of quantiser matrices may come between, so 200 bytes are searched.
    for (size_t at = afterHeader; at + 4 < std::min(b.size(), afterHeader + 200); ++at)
        if (StartCodeAt(b, at, 0xB5)) mpeg2 = true;
    if (!mpeg2) {
        why = Text("its video is not MPEG-2");
        return false;
    }
    const size_t audio = FindPayload(b, IsAudioPacket);
    // A movie without sound is accepted, with format.audio left at 0.
    if (audio == 0) return true;
    // FindPayload gives only the payload's offset, so this steps back to the 00 00 01 before it;
    // packet then points at the stream id.
    size_t packet = audio;
    while (packet > 0 && !(b[packet - 1] == 1 && packet >= 3 && b[packet - 2] == 0 && b[packet - 3] == 0)) --packet;
    const unsigned char id = packet > 0 ? b[packet] : 0;
    if (id >= 0xC0 && id <= 0xC7) {
        format.audio = 3;
        // The frame header is read at the start of the payload: mode 3 in the top bits of its
        // fourth byte is mono, everything else two channels.
        format.channels = audio + 3 < b.size() && (b[audio + 3] >> 6) == 3 ? 1 : 2;
        // A rate code of 1 is 48 kHz: 0xA4 shifted right by two ends in the bits 01. A sampleRate
        // of 0 stands for anything not accepted, here and below, so one check at the end refuses
        // it.
        format.sampleRate = audio + 2 < b.size() && ((b[audio + 2] >> 2) & 3) == 1 ? 48000 : 0;
    } else {
        const unsigned char sub = b[audio] & 0xF8;
        if (sub == 0x80) {
            format.audio = 2;
            // Four bytes of substream header come before the AC-3 frame, whose rate code is in the
            // top two bits of its fifth byte; 0 is 48 kHz.
            format.sampleRate = audio + 8 < b.size() && (b[audio + 8] >> 6) == 0 ? 48000 : 0;
            format.channels = 2;
        } else {
            format.audio = 1;
            if (audio + 6 >= b.size()) return false;
            // This byte packs the LPCM format: 0x01 means 16 bits, 48 kHz and two channels.
            const unsigned char info = b[audio + 5];
            format.bitsPerSample = (info >> 6) == 0 ? 16 : (info >> 6) == 1 ? 20 : 24;
            format.sampleRate = (info >> 4 & 3) == 0 ? 48000 : 96000;
            format.channels = (info & 7) + 1;
            // Mux sets up its PCM input for 16 bits, so deeper samples are refused by way of the
            // rate.
            if (format.bitsPerSample != 16) format.sampleRate = 0;
        }
    }
    if (format.sampleRate != 48000) {
        why = Text("its sound is not sampled at 48 kHz in a DVD-Video format");
        return false;
    }
    return true;
}

std::vector<SInt64> CDVDRemuxer::ReadCellStarts(const TFSSpec& source) {
    std::vector<SInt64> starts;
    CBigFile in(source, false);
    in.Open(fsRdPerm);
    try {
        const SInt64 length = in.GetLength().Value();
        // A file without a navigation pack gives a negative offset, so the loop does not run and
        // the list stays empty.
        SInt64 at = UNavPack::FindFirstNavPack(in);
        unsigned char sector[2048];
        unsigned long lastVOB = 0, lastCell = 0, t = 0;
        while (at >= 0 && at + 2048 <= length) {
            in.Read(sector, 2048, at);
            if (!UNavPack::IsNavPack(sector)) break;
            BitIO io(sector, sizeof sector);
            // The VOBU's first and last presentation times, in 90 kHz units, from the pack's PCI
            // packet; the fields below come from its DSI packet.
            io.SetBytePosition(57);
            const unsigned long start = io.GetUInt32(), end = io.GetUInt32();
            io.SetBytePosition(1039);
            const unsigned long lastSector = io.GetUInt32();
            io.SetBytePosition(1055);
            const unsigned long vob = io.GetUInt16();
            io.SetBytePosition(1058);
            const unsigned long cell = io.GetByte();
            // VOB and cell numbers count from 1 on a DVD, so the zeros before the loop make the
            // first VOBU start a cell.
            if (vob != lastVOB || cell != lastCell) starts.push_back(SInt64(t));
            lastVOB = vob;
            lastCell = cell;
            // Lengths are added up because time stamps may start over in another VOB. With VOBUs
            // of 45045 units, two in cell 1 and then one in cell 2, the starts are 0 and 90090.
            if (end > start) t += end - start;
            // The last sector is counted from the navigation pack itself: 299 means the next pack
            // is 300 sectors, or 614400 bytes, further on.
            at += SInt64(lastSector + 1) * 2048;
        }
    } catch (...) {
        in.Close();
        throw;
    }
    in.Close();
    return starts;
}

void CDVDRemuxer::Demux(const TFSSpec& source, CBigFile& video, CBigFile& audio, CProgressIndicator* indicator) {
    CDVDEncodingPace pace(indicator);
    CBigFile in(source, false);
    in.Open(fsRdPerm);
    try {
        // Control, input and output are declared before the demuxer that is given their addresses,
        // so they outlive it.
        CDemuxerControl control;
        FileInput input(in, pace);
        StreamFiles output(video, audio);
        CDemuxer demuxer(&control, &input, &output);
        demuxer.AllowResync(false);
        // The demuxer reports failure by a nonzero result; it is thrown here so that both kinds of
        // failure pass the handler that closes the source.
        if (long result = demuxer.Demux()) LException::Throw(SInt32(result));
    } catch (...) {
        in.Close();
        throw;
    }
    in.Close();
    pace.Step();
}

void CDVDRemuxer::Mux(CBigFile& video, CBigFile& audio, const DVDSourceFormat& format, CMuxerOutput& output,
                      CMediaMuxerNV_PCKClient& client, CMediaInformation* info) {
    const auto standard = format.pal ? mediaSettingsVideoStandard_PAL : mediaSettingsVideoStandard_NTSC;
    // The settings need some audio format and at least one channel even for a silent movie, so
    // LPCM and 1 stand in; the format is set to unset again below.
    const auto audioFormat = format.audio ? MediaSettingsAudioFormat(format.audio) : mediaSettingsAudioFormat_LPCM;
    TMediaSettingsSystemDVD settings(standard, audioFormat, 48000, std::max(1L, format.channels));
    settings.video.width = SInt32(format.width);
    settings.video.height = SInt32(format.height);
    settings.video.wideScreen = format.wide ? 1 : 0;
    if (!format.audio) settings.audio.format = mediaSettingsAudioFormat_Unset;
    // info is reset before the multiplexing starts, since in CollectRecords the records are added
    // to the same object while it runs.
    if (info) {
        *info = CMediaInformation();
        info->SetVideoSettings(settings.video);
        info->SetAudioSettings(settings.audio);
        info->SetMuxSettings(settings.mux);
    }

    // An empty audio file counts as no sound, even when the format names one.
    const bool hasAudio = format.audio != 0 && audio.GetLength().Value() > 0;
    FileStream videoStream(video, CMediaMuxerMulti::kVideoStreamCapacity);
    FileStream audioStream(audio, CMediaMuxerMulti::kAudioStreamCapacity);
    const TMediaSettingsMux& m = settings.mux;
    CMuxerInputMPEG1Video videoInput(&videoStream, 0xE0, 1, settings.video.stdBufferSize / 1024, true, true,
                                     m.packetSize, 0);
    std::unique_ptr<CMuxerInput> audioInput;
    if (hasAudio) {
        const TMediaSettingsAudio& a = settings.audio;
        switch (format.audio) {
        // The depth is fixed at 16 bits, which holds because ProbeSource refuses other depths.
        case 1: audioInput = std::make_unique<CMuxerInputPCMAudio>(&audioStream, 48000, format.channels, 16); break;
        case 2:
            audioInput = std::make_unique<CMuxerInputAC3Audio>(&audioStream, 0xBD, 1, a.stdBufferSize / 1024,
                                                               m.packetSize - a.packetPadding, a.packetPadding);
            break;
        default:
            audioInput = std::make_unique<CMuxerInputMPEG1Audio>(&audioStream, 0xC0, 0, a.stdBufferSize / 128,
                                                                 m.packetSize - a.packetPadding, a.packetPadding);
            break;
        }
    }
    // This object stands between the muxer and the client: the muxer reports to it, and the client
    // is attached to it for the navigation packs.
    CMediaMuxerMulti folder(&settings, 0, nullptr);
    folder.SetNV_PCKClient(&client);
    CMuxer muxer(m.muxRate / 8, m.sectorSize);
    muxer.AddInput(&videoInput);
    if (audioInput) muxer.AddInput(audioInput.get());
    muxer.SetOutput(&output);
    muxer.SetInfoClient(&folder);
    muxer.SetWriteEmptySectors(m.writeEmptySectors != 0);
    muxer.SetUseNavPacks(true);
    muxer.SetMPEGFormat(muxerFormat_MPEG2);
    muxer.SetMaxOverrunsPerSecond(CMediaMuxerMulti::kMaxOverrunsPerSecond);
    muxer.SetDoSystemHeader(true);
    muxer.SetMaxSCRDistance(m.maxSCRDistance);
    long result = muxer.Prepare(0, 0);
    // Multiplexing starts only after a successful Prepare; the first nonzero result of the two is
    // thrown.
    if (result == 0) result = muxer.Mux();
    if (result) LException::Throw(SInt32(result));
}

void CDVDRemuxer::CollectRecords(CBigFile& video, CBigFile& audio, const DVDSourceFormat& format,
                                 CMuxerOutput& output, CMediaInformation& info) {
    Records records(info);
    Mux(video, audio, format, output, records, &info);
}
