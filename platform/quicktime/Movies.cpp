/*
 * Opens media files through FFmpeg, lists their streams as tracks and writes one sound stream to
 * an AIFF file. OpenMovieFile stores a path under a number; NewMovieFromFile looks the number up,
 * opens the file and builds a record with one track per stream. The movie owns its tracks, so
 * track and media pointers handed out point into it. ConvertMovieToFile picks a sound track and
 * pushes its packets through decoder, resampler and writer, reporting progress on the way. Results
 * are also kept as a last error per thread, and the table of open files is shared under a lock.
 */
#include "quicktime/Movies.h"
#include "quicktime/MovieRendering.h"
#include "quicktime/MoviesTask.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FFmpegPointers.h"

#include "base/MacErrors.h"
#include "corefoundation/CFString.h"
#include "quicktime/AIFFStreamWriter.h"
#include "quicktime/ChannelRemix.h"
#include "quicktime/MovieRecords.h"
#include "quicktime/MovieExportInstance.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// avformat_close_input ignores a null context and nulls the pointer it closes, so a record dropped
// half way through NewMovieFromFile is torn down the same way as a finished one.
MovieRecord::~MovieRecord() {
    tracks.clear();
    FFmpegLibraries::Calls().avformat_close_input(&format);
    FFmpegLibraries::Calls().avformat_close_input(&mediaFormat);
}

namespace {

// Guards both the table and the next number; they change together in OpenMovieFile.
std::mutex sFilesLock;
std::map<short, std::string> sOpenFiles;
short sNextFile = 1;

// Records the error and hands it back, so a return statement can do both at once.
OSErr Answer(OSErr err) { return AnswerMovies(err); }

// An empty string stands for failure; PathOfExisting turns it into fnfErr.
std::string PathOfRef(const FSRef& ref) {
    std::vector<UInt8> path(4096);
    if (FSRefMakePath(&ref, path.data(), UInt32(path.size())) != noErr) return {};
    return reinterpret_cast<const char*>(path.data());
}

std::string UTF8Name(ConstStr255Param name) {
    CFStringRef string = CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman);
    if (!string) return {};
    // A Pascal string has at most 255 characters and a Mac Roman character takes at most 3 bytes
    // in UTF-8, so 1024 bytes hold any name and its terminator.
    std::vector<char> text(4 * 256);
    const bool ok = CFStringGetCString(string, text.data(), CFIndex(text.size()), kCFStringEncodingUTF8);
    CFRelease(string);
    return ok ? std::string(text.data()) : std::string();
}

OSErr PathOfExisting(const FSSpec& spec, std::string& path) {
    FSRef ref;
    // An FSRef can only name something that exists, so a missing file fails here.
    if (OSErr err = FSpMakeFSRef(&spec, &ref)) return err;
    path = PathOfRef(ref);
    return path.empty() ? fnfErr : noErr;
}

// The folder's path and the file's name; the file need not exist.
OSErr PathOfTarget(const FSSpec& spec, std::string& folder, std::string& name) {
    // Without a name, the volume and parent id give the parent folder itself, which must exist.
    FSSpec folderSpec;
    if (OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, nullptr, &folderSpec)) return err;
    if (OSErr err = PathOfExisting(folderSpec, folder)) return err;
    name = UTF8Name(spec.name);
    // The name is later joined to the folder with a slash, so a name such as "a/b" would point
    // into another folder; it is refused with bdNamErr.
    return name.empty() || name.find('/') != std::string::npos ? bdNamErr : noErr;
}

// The written file's type and creator, as the Finder shows them.
OSErr SetFinderType(const FSSpec& spec, OSType fileType, OSType creator) {
    FSRef file;
    FSCatalogInfo info{};
    if (OSErr err = FSpMakeFSRef(&spec, &file)) return err;
    // The whole Finder info is read first and written back with only type and creator replaced, so
    // its other fields keep their values.
    if (OSErr err = FSGetCatalogInfo(&file, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr)) return err;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    finder.fileType = fileType;
    finder.fileCreator = creator;
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    return FSSetCatalogInfo(&file, kFSCatInfoFinderInfo, &info);
}

// Streams of other kinds still become tracks, typed 'data', so track numbers follow the file's
// stream order without gaps.
OSType MediaTypeOf(const AVCodecParameters* parameters) {
    switch (parameters->codec_type) {
    case AVMEDIA_TYPE_AUDIO: return SoundMediaType;
    case AVMEDIA_TYPE_VIDEO: return VideoMediaType;
    case AVMEDIA_TYPE_SUBTITLE: return 'sbtl';
    default: return 'data';
    }
}

} // namespace

OSErr EnterMovies() {
    // Once: a component taken out later stays out.
    static std::once_flag registered;
    std::call_once(registered, RegisterMovieComponents);
    return Answer(noErr);
}
OSErr GetMoviesError() { return AnswerMovies(0, false); }

// One variable per thread serves storing and reading: with set false, err is ignored and the
// stored value returned. A success overwrites an earlier error, so GetMoviesError tells only about
// the latest call that recorded one.
OSErr AnswerMovies(OSErr err, bool set) {
    thread_local OSErr last = noErr;
    if (set) last = err;
    return last;
}

OSErr OpenMovieFile(const FSSpec* fileSpec, short* resRefNum, SInt8 /*permission*/) {
    if (!fileSpec || !resRefNum) return Answer(paramErr);
    std::string path;
    // Only the path is resolved and remembered here; the media file itself is opened in
    // NewMovieFromFile.
    if (OSErr err = PathOfExisting(*fileSpec, path)) return Answer(err);
    std::lock_guard lock(sFilesLock);
    *resRefNum = sNextFile++;
    sOpenFiles[*resRefNum] = path;
    return Answer(noErr);
}

OSErr CloseMovieFile(short resRefNum) {
    std::lock_guard lock(sFilesLock);
    // erase returns how many entries it removed, so an unknown or already closed number gives
    // rfNumErr. Movies made from the number keep their own FFmpeg context and go on working.
    return Answer(sOpenFiles.erase(resRefNum) ? noErr : rfNumErr);
}

OSErr NewMovieFromFile(Movie* movie, short resRefNum, short*, StringPtr, short, Boolean* dataRefWasChanged) {
    if (!movie) return Answer(paramErr);
    *movie = nullptr;
    if (dataRefWasChanged) *dataRefWasChanged = false;
    std::string path;
    {
        // The lock is held just long enough to copy the path, so opening and probing a slow file
        // does not block other threads.
        std::lock_guard lock(sFilesLock);
        auto found = sOpenFiles.find(resRefNum);
        if (found == sOpenFiles.end()) return Answer(rfNumErr);
        path = found->second;
    }
    // Until release() below, an early return destroys the record, whose destructor closes the
    // context.
    auto record = std::make_unique<MovieRecord>();
    if (FFmpegLibraries::Calls().avformat_open_input(&record->format, path.c_str(), nullptr, nullptr) < 0) return Answer(invalidMovie);
    if (FFmpegLibraries::Calls().avformat_find_stream_info(record->format, nullptr) < 0) return Answer(invalidMovie);
    record->path = path;
    // Track i stands for stream i, so GetMovieIndTrack with index 1 gives stream 0.
    for (unsigned i = 0; i < record->format->nb_streams; ++i) {
        TrackRecord& track = record->tracks.emplace_back();
        track.stream = int(i);
        track.media.type = MediaTypeOf(record->format->streams[i]->codecpar);
        // A plain back pointer: it stays right because release() hands out this same record
        // without moving it.
        track.media.movie = record.get();
        track.media.stream = int(i);
    }
    ReadMovieTimes(*record);
    *movie = record.release();
    return Answer(noErr);
}

// Playback state is keyed by the movie's address, so it has to go before the delete; otherwise a
// later MoviesTask for all movies would use a dead pointer.
void DisposeMovie(Movie movie) {
    ForgetMoviePlayback(movie);
    ForgetMovieRendering(movie);
    delete movie;
}

long GetMovieTrackCount(Movie movie) {
    if (!movie) return Answer(invalidMovie), 0;
    Answer(noErr);
    return long(movie->tracks.size());
}

Track GetMovieIndTrack(Movie movie, long index) {
    if (!movie) return Answer(invalidMovie), nullptr;
    // Indexes run from 1 to the track count; 0 is refused like one past the end.
    if (index < 1 || index > long(movie->tracks.size())) return Answer(invalidTrack), nullptr;
    Answer(noErr);
    return &movie->tracks[size_t(index - 1)];
}

Media GetTrackMedia(Track track) {
    if (!track) return Answer(invalidTrack), nullptr;
    Answer(noErr);
    return &track->media;
}

void GetMediaHandlerDescription(Media media, OSType* mediaType, Str255 creatorName, OSType* creatorManufacturer) {
    if (!media) {
        Answer(paramErr);
        return;
    }
    if (mediaType) *mediaType = media->type;
    // No creator is known: the name is answered as an empty Pascal string (length byte 0) and the
    // manufacturer as 0. Each output may be null.
    if (creatorName) creatorName[0] = 0;
    if (creatorManufacturer) *creatorManufacturer = 0;
    Answer(noErr);
}

void SetMovieProgressProc(Movie movie, MovieProgressProcPtr proc, long refcon) {
    if (!movie) {
        Answer(invalidMovie);
        return;
    }
    // A null procedure is accepted and turns reporting off, since Report checks for it.
    movie->progress = proc;
    movie->refcon = refcon;
    Answer(noErr);
}

namespace {


// Decodes one sound stream and hands the resampled, interleaved samples on.
class SoundExport {
public:
    // Exporter and writer are held by reference and must outlive this object; stream must be a
    // valid index into the movie's streams.
    SoundExport(Movie movie, int stream, const ComponentInstanceRecord& format, AIFFStreamWriter& writer)
        : fMovie(movie), fStream(movie->format->streams[stream]), fFormat(format), fWriter(writer) {}

    OSErr Run() {
        if (OSErr err = Open()) return err;
        if (OSErr err = Report(movieProgressOpen, 0)) return err;
        AVPacketPtr packet(FFmpegLibraries::Calls().av_packet_alloc());
        while (FFmpegLibraries::Calls().av_read_frame(fMovie->format, packet.get()) >= 0) {
            OSErr err = noErr;
            // The file interleaves its streams, so packets of the others are read and dropped.
            if (packet->stream_index == fStream->index) {
                if (FFmpegLibraries::Calls().avcodec_send_packet(fCodec.get(), packet.get()) < 0) err = invalidMovie;
                if (!err) err = Drain();
                if (!err) err = Report(movieProgressUpdatePercent, Fraction(packet->pts));
            }
            // The packet's data is released before the error is looked at, so failing and
            // succeeding passes both free it.
            FFmpegLibraries::Calls().av_packet_unref(packet.get());
            if (err) return err;
        }
        // A null packet tells the decoder that no more input comes. Drain then fetches the frames
        // it still held, and only after that can Flush empty the resampler; the other way round
        // the last frames would arrive too late.
        FFmpegLibraries::Calls().avcodec_send_packet(fCodec.get(), nullptr);
        if (OSErr err = Drain()) return err;
        if (OSErr err = Flush()) return err;
        if (OSErr err = Report(movieProgressUpdatePercent, 0x10000)) return err;
        return Report(movieProgressClose, 0x10000);
    }

private:
    OSErr Open() {
        const AVCodec* codec = FFmpegLibraries::Calls().avcodec_find_decoder(fStream->codecpar->codec_id);
        if (!codec) return invalidMovie;
        fCodec.reset(FFmpegLibraries::Calls().avcodec_alloc_context3(codec));
        if (!fCodec || FFmpegLibraries::Calls().avcodec_parameters_to_context(fCodec.get(), fStream->codecpar) < 0) return invalidMovie;
        if (FFmpegLibraries::Calls().avcodec_open2(fCodec.get(), codec, nullptr) < 0) return invalidMovie;
        // Some streams give only a channel count; the resampler needs a real layout, so the usual
        // one for that count is taken, for example stereo for 2.
        if (fCodec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            FFmpegLibraries::Calls().av_channel_layout_default(&fCodec->ch_layout, fCodec->ch_layout.nb_channels);
        AVChannelLayout out;
        FFmpegLibraries::Calls().av_channel_layout_default(&out, fFormat.channels);
        SwrContext* swr = nullptr;
        // Both formats are interleaved, and the exporter's sampleSize must agree with the choice
        // (32 or 16 bits), because Convert sizes its buffer from it.
        const AVSampleFormat sampleFormat = fFormat.dataFormat == 'fl32' ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
        if (FFmpegLibraries::Calls().swr_alloc_set_opts2(&swr, &out, sampleFormat, int(fFormat.sampleRate), &fCodec->ch_layout,
                                fCodec->sample_fmt, fCodec->sample_rate, 0, nullptr) < 0)
            return invalidMovie;
        // Ownership is taken before the next checks, so their early return still frees the
        // resampler.
        fResampler.reset(swr);
        // The mixing matrix has to be set before swr_init, which builds the mixing from it.
        if (SetWholeMonoMatrix(swr, fCodec->ch_layout, out) < 0 || FFmpegLibraries::Calls().swr_init(swr) < 0) return invalidMovie;
        fFrame.reset(FFmpegLibraries::Calls().av_frame_alloc());
        return fFrame ? noErr : memFullErr;
    }

    // One packet may give no frame or several. EAGAIN means the decoder wants more input and EOF
    // that it is empty; both are normal ends of this loop.
    OSErr Drain() {
        for (;;) {
            const int got = FFmpegLibraries::Calls().avcodec_receive_frame(fCodec.get(), fFrame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return noErr;
            if (got < 0) return invalidMovie;
            // An upper bound that counts samples the resampler still holds from earlier frames,
            // not just this frame's.
            const int room = FFmpegLibraries::Calls().swr_get_out_samples(fResampler.get(), fFrame->nb_samples);
            OSErr err = Convert(const_cast<const uint8_t**>(fFrame->extended_data), fFrame->nb_samples, room);
            FFmpegLibraries::Calls().av_frame_unref(fFrame.get());
            if (err) return err;
        }
    }

    // Null input makes swr_convert give out the samples it held back for its filter.
    OSErr Flush() { return Convert(nullptr, 0, FFmpegLibraries::Calls().swr_get_out_samples(fResampler.get(), 0)); }

    OSErr Convert(const uint8_t** in, int inFrames, int room) {
        if (room <= 0) return noErr;
        // For 2 channels of 16 bits a frame is 4 bytes, so room for 1024 frames takes 4096 bytes.
        const size_t frameBytes = size_t(fFormat.channels) * (fFormat.sampleSize / 8);
        fBuffer.resize(size_t(room) * frameBytes);
        uint8_t* out = fBuffer.data();
        const int frames = FFmpegLibraries::Calls().swr_convert(fResampler.get(), &out, room, in, inFrames);
        if (frames < 0) return invalidMovie;
        // The resampler may produce fewer frames than there was room for; only those it returned
        // are written.
        return fWriter.WriteHostSamples(fBuffer.data(), UInt32(frames));
    }

    // Share of the stream done, in 16.16 fixed point: with start 0 and duration 480000, a pts of
    // 120000 gives 0.25, or 0x4000. An unknown time or duration gives 0, and times outside the
    // stream are clamped.
    Fixed Fraction(int64_t pts) const {
        const int64_t duration = fStream->duration > 0 ? fStream->duration : 0;
        if (pts == AV_NOPTS_VALUE || duration <= 0) return 0;
        const int64_t start = fStream->start_time == AV_NOPTS_VALUE ? 0 : fStream->start_time;
        const double fraction = double(pts - start) / double(duration);
        return Fixed(std::clamp(fraction, 0.0, 1.0) * 0x10000);
    }

    OSErr Report(short message, Fixed fraction) {
        if (!fMovie->progress) return noErr;
        const OSErr answer = fMovie->progress(fMovie, message, progressOpExportMovie, fraction, fMovie->refcon);
        // Only a cancel is renamed; another nonzero answer passes through unchanged and stops Run
        // as well.
        if (answer == userCanceledErr) return progressProcAborted;
        return answer;
    }

    Movie fMovie;
    AVStream* fStream;
    const ComponentInstanceRecord& fFormat;
    AIFFStreamWriter& fWriter;
    AVCodecContextPtr fCodec;
    SwrContextPtr fResampler;
    AVFramePtr fFrame;
    // Kept between calls to Convert so that its memory is reused.
    std::vector<UInt8> fBuffer;
};

} // namespace

OSErr ConvertMovieToFile(Movie movie, Track onlyTrack, FSSpec* outputFile, OSType fileType, OSType creator,
                         ScriptCode, short*, long, ComponentInstance exporter) {
    if (!movie) return Answer(invalidMovie);
    if (!outputFile || !exporter || exporter->description.componentType != 'spit') return Answer(paramErr);
    int stream = -1;
    for (const TrackRecord& track : movie->tracks) {
        // Without onlyTrack the first sound track is taken. A given track must be a sound track of
        // this very movie, as it is compared by address.
        if (track.media.type == SoundMediaType && (!onlyTrack || onlyTrack == &track)) {
            stream = track.stream;
            break;
        }
    }
    if (stream < 0) return Answer(noSoundTrackInMovieErr);
    std::string folder, name;
    if (OSErr err = PathOfTarget(*outputFile, folder, name)) return Answer(err);
    AIFFStreamWriter writer(exporter->dataFormat, exporter->channels, exporter->sampleSize, exporter->sampleRate);
    if (OSErr err = writer.Begin(folder)) return Answer(err);
    OSErr err = SoundExport(movie, stream, *exporter, writer).Run();
    // Finish runs only after a complete export. If it or the export fails, the writer is abandoned
    // instead.
    if (!err) err = writer.Finish(folder + "/" + name);
    if (err) writer.Abandon();
    // The type is set after Finish because the file must exist by then. A failure here is
    // returned, but the finished file stays.
    if (!err) err = SetFinderType(*outputFile, fileType, creator);
    return Answer(err);
}
