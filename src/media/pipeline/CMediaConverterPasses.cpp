// The stage graphs of the conversion passes.
#include "src/media/pipeline/CMediaConverter.h"

#include "base/MacErrors.h"
#include "quicktime/MovieRendering.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/analysis/CFileInfo.h"
#include "codecs/CAC3EncoderWrapper.h"
#include "src/media/conversion/CAC3AudioMediaDecoder.h"
#include "src/media/conversion/CAC3AudioMediaEncoder.h"
#include "src/media/conversion/CAudioResampleEncoder.h"
#include "src/media/conversion/CDVExporter.h"
#include "src/media/conversion/CFileProducer.h"
#include "src/media/conversion/CMPEGAudioMediaDecoder.h"
#include "src/media/conversion/CMPEGAudioMediaEncoderVemo.h"
#include "src/media/conversion/CMPEGVideoMediaDecoder.h"
#include "src/media/conversion/CMPEGVideoMediaEncoderVemo.h"
#include "src/media/conversion/CMediaDemuxer.h"
#include "src/media/conversion/CQTPCMProducer.h"
#include "src/media/conversion/CQTYUVProducer.h"
#include "src/media/conversion/CRGBPictureConverter.h"
#include "src/media/conversion/UMediaConverter.h"
#include "src/media/pipeline/CMediaConsumerCallback.h"
#include "src/media/pipeline/CMediaConverterProgressHandler.h"
#include "src/media/pipeline/CMediaConverterSupervisor.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaMuxerMulti.h"
#include "src/media/streams/CMPEGTool.h"

namespace {

constexpr SInt32 kMissingCodecErr = -4960;

// The movie's range for a producer, from 90 kHz times; no end is the movie's
// end, and an empty range is the whole movie.
void SetProducerMovie(CQTProducer* producer, Movie movie, long width, long height, SInt64 unit, SInt64 start,
                      SInt64 end) {
    // A duration under 400 is replaced by 100. On the scale StartMovieVideo sets, where 100 units
    // are one picture, a movie shorter than four pictures thus counts as one. Callers set the
    // movie's time scale before they come here, since duration and range are measured in it.
    SInt64 duration = GetMovieDuration(movie);
    if (duration < 400) duration = 100;
    const long scale = GetMovieTimeScale(movie);
    SInt64 from = CMPEGTool::MovieTimeFrom90000(start, scale);
    SInt64 to = end > 0 ? CMPEGTool::MovieTimeFrom90000(end, scale) : duration;
    // With a duration of 1000, a range of 200 to 1500 becomes 200 to 1000, and 1200 to 1500
    // becomes the whole movie. SetMovie takes a length, not an end, hence to - from.
    if (from >= to) {
        from = 0;
        to = duration;
    } else {
        if (from > duration) from = 0;
        if (to > duration) to = duration;
    }
    producer->SetMovie(movie, width, height, from, to - from, unit);
}

} // namespace

// --- Source stages

void CMediaConverter::StartMovieVideo(const TFSSpec& spec, CMediaEncoderBufferQueues*& queue) {
    const TMediaSettingsVideo& v = fSettings.video;
    Movie movie = CQTProducer::OpenMovie(spec);
    Rect box = UMediaConverter::GetCorrectedMovieBox(movie, v.width, v.height);
    SetMovieBox(movie, &box);
    // frameRate counts thousandths of a picture per second: 25000 gives 2500 units per second, so
    // a picture lasts 100 units, the unit handed to SetProducerMovie below.
    SetMovieTimeScale(movie, v.frameRate / 10);
    if (fVideoIsStill) {
        // The range is one picture in 90 kHz ticks, 90000000 / 25000 = 3600 for example. It is
        // stored in the members, so movie sound started afterwards is held to the same range.
        fStartTime = 0;
        fEndTime = v.frameRate > 0 ? 90000000LL / v.frameRate : 3003;
    }
    auto* producer = new CQTYUVProducer;
    AddStage(producer);
    producer->SetOutputType(PictureType());
    SetProducerMovie(producer, movie, v.width, v.height, 100, fStartTime, fEndTime);
    producer->SetInterlacedFormat(false);
    producer->SetSingleField(v.encoderOption4 != 0);
    SInt64 duration = 0, step = 1;
    producer->GetDuration(duration, step);
    // The encoder, the DV exporter and StartMovieSound use this count, so the pictures have to be
    // set up before them.
    fVideoFrames = SInt32(duration / step);
    // The main thread only draws; the packing into the pass's picture type
    // runs on a stage of its own beside it.
    producer->SetRGBOutput(true);
    auto* packer = new CRGBPictureConverter(v.width, v.height, PictureType(), fVideoFrames > 4);
    AddStage(packer);
    CMediaEncoderBufferQueues* drawn = fSupervisor->MakeNewQueue(producer->GetBytesPerFrame(), 4, kMediaBufferRGB32);
    producer->SetQueues(drawn);
    packer->SetSrcQueues(drawn);
    queue = fSupervisor->MakeNewQueue(GetBytesPerYUVFrame(PictureType(), v.width, v.height), 8, PictureType());
    packer->SetDstQueues(queue);
    StartStage(producer);
    StartStage(packer);
}

void CMediaConverter::StartMovieSound(const TFSSpec& spec, CMediaEncoderBufferQueues*& queue) {
    const TMediaSettingsAudio& a = fSettings.audio;
    Movie movie = CQTProducer::OpenMovie(spec);
    // One unit of movie time is now one sample frame, and the limit below is counted in them: 250
    // pictures at 25000 and 48000 Hz give 250 * 1000 * 48000 / 25000 = 480000, ten seconds.
    SetMovieTimeScale(movie, a.sampleRate);
    auto* producer = new CQTPCMProducer;
    AddStage(producer);
    SetProducerMovie(producer, movie, 0, 0, GetMovieTimeScale(movie), fStartTime, fEndTime);
    // The pictures of a movie are whole frames: its sound ends with the last
    // of them, so that both streams of the item last as long.
    if (fVideoKind == kMovie && fVideoSource == spec && fVideoFrames > 0 && fSettings.video.frameRate > 0)
        producer->LimitDuration(SInt64(fVideoFrames) * 1000 * a.sampleRate / fSettings.video.frameRate);
    producer->SetSampleRate(a.sampleRate);
    producer->SetNumberOfChannels(a.channels);
    // Pass 1 needs no encoder for linear PCM: the queue itself writes the samples to fPass2Audio
    // from byte 54 on, and FinishLPCMFile later fills the gap with the header.
    const bool lpcm = a.format == mediaSettingsAudioFormat_LPCM && fReEncodeAudio && fCurrentPass == 1;
    queue = fSupervisor->MakeNewQueue(384000, 4, kMediaBufferPCM, lpcm ? &fPass2Audio : nullptr, 54);
    producer->SetQueues(queue);
    StartStage(producer);
}

CMediaEncoderBufferQueues* CMediaConverter::StartDemuxer(CMediaEncoderBufferQueues* packs, bool video, bool audio,
                                                         CMediaEncoderBufferQueues** audioOut) {
    auto* demuxer = new CMediaDemuxer;
    AddStage(demuxer);
    demuxer->SetSrcQueues(packs);
    // Stays null when no video is wanted. The audio queue comes back through audioOut, so one
    // demultiplexer can feed both streams from a single reading of the file.
    CMediaEncoderBufferQueues* videoOut = nullptr;
    if (video) {
        videoOut = fSupervisor->MakeNewQueue(600000, 60, kMediaBufferMPEGVideo);
        demuxer->SetDstQueues(videoOut);
    }
    if (audio) {
        *audioOut = fSupervisor->MakeNewQueue(60000, 40, kMediaBufferAudio);
        demuxer->SetDstAudioQueues(*audioOut);
    }
    StartStage(demuxer);
    return videoOut;
}

void CMediaConverter::StartSourceQueues(const TFSSpec& videoSpec, const TFSSpec& audioSpec, Queues& out,
                                        bool handler) {
    auto fileProducer = [&](const TFSSpec& spec, MediaEncoderBufferType type, CMediaEncoderBufferQueues* queue,
                            SInt64 start) {
        auto* producer = new CFileProducer(spec, type, 30000);
        AddStage(producer);
        producer->SetStart(start);
        producer->SetQueues(queue);
        // The caller's handler argument says whether a file reader may report progress. Pass 1
        // denies it when video is encoded and pass 2 denies it outright, leaving it to the encoder
        // or the multiplexer.
        if (handler && AttachHandler()) producer->SetProgressHandler(fProgressHandler.get());
        // This compares addresses, not paths: only the reader called with the videoSpec parameter
        // itself gets the movie asset, even if the sound comes from the same file.
        if (fCurrentPass == 1 && &spec == &videoSpec) producer->SetMovieAsset(fMovieAsset);
        StartStage(producer);
    };
    out = Queues{};
    // File producers start first, then the movie producers, then the
    // demultiplexers.
    CMediaEncoderBufferQueues* videoPacks = nullptr;
    CMediaEncoderBufferQueues* audioPacks = nullptr;
    if (fVideoKind == kMultiplexed) {
        videoPacks = fSupervisor->MakeNewQueue(300000, 40, kMediaBufferMultiplexed);
        fileProducer(videoSpec, kMediaBufferMultiplexed, videoPacks, 0);
    } else if (fVideoKind == kElementary) {
        out.video = fSupervisor->MakeNewQueue(300000, 40, kMediaBufferMPEGVideo);
        fileProducer(videoSpec, kMediaBufferMPEGVideo, out.video, 0);
    }
    // Video and audio of one multiplexed file share a reader and a demultiplexer. Multiplexed
    // audio from another file gets its own of both.
    const bool audioWithVideo = fAudioKind == kMultiplexed && fSameFile;
    if (fAudioKind == kMultiplexed && !audioWithVideo) {
        audioPacks = fSupervisor->MakeNewQueue(30000, 40, kMediaBufferMultiplexed);
        fileProducer(audioSpec, kMediaBufferMultiplexed, audioPacks, 0);
    } else if (fAudioKind == kElementary) {
        out.audio = fSupervisor->MakeNewQueue(30000, 40, kMediaBufferAudio);
        // Pass 2 reads the PCM file that pass 1 wrote; its AIFF header must not reach the
        // multiplexer as samples.
        fileProducer(audioSpec, kMediaBufferAudio, out.audio, fAudioHeaderSkip ? 54 : 0);
    }
    // Pictures come before sound: StartMovieVideo sets fVideoFrames and, for a still, the time
    // range, and StartMovieSound cuts the sound by them.
    if (fVideoKind == kMovie) StartMovieVideo(videoSpec, out.video);
    if (fAudioKind == kMovie) StartMovieSound(audioSpec, out.audio);
    if (videoPacks) {
        fDemuxedSource = videoSpec;
        out.video = StartDemuxer(videoPacks, true, audioWithVideo, &out.audio);
    }
    if (audioPacks) {
        fDemuxedSource = audioSpec;
        StartDemuxer(audioPacks, false, true, &out.audio);
    }
}

// --- Decoders and encoders

CMediaEncoderBufferQueues* CMediaConverter::StartVideoDecoder(CMediaEncoderBufferQueues* source, bool withOutput,
                                                              SInt32* frameCounter) {
    const TMediaSettingsVideo& v = fSettings.video;
    FileMediaInfo info;
    fVideoAnalysis->GetMediaInfo(info);
    // Both durations are in 90 kHz ticks: an output rate of 25000 gives 3600. Where no rate is
    // known, 3003 stands for 29.97 pictures per second.
    const long inputDuration = info.video.frameDuration > 0 ? info.video.frameDuration : 3003;
    const long outputDuration = v.frameRate > 0 ? long(90000000LL / v.frameRate) : 3003;
    auto* decoder = new CMPEGVideoMediaDecoder(v.width, v.height, inputDuration, outputDuration, PictureType(),
                                               frameCounter);
    AddStage(decoder);
    decoder->SetSrcQueues(source);
    // Pass 0 asks for no output: the pictures are decoded only to be counted through frameCounter,
    // and null is returned. Pass 1 asks for the pictures and gives no counter.
    CMediaEncoderBufferQueues* output = nullptr;
    if (withOutput) {
        output = fSupervisor->MakeNewQueue(GetBytesPerYUVFrame(PictureType(), v.width, v.height), 8, PictureType());
        decoder->SetDstQueues(output);
    }
    if (fVideoAnalysis->IsWideScreen()) decoder->SetIsWideScreen(true);
    StartStage(decoder);
    return output;
}

CMediaEncoderBufferQueues* CMediaConverter::StartAudioDecoder(CMediaEncoderBufferQueues* source) {
    const TMediaSettingsAudio& a = fSettings.audio;
    FileMediaInfo info;
    fAudioAnalysis->GetMediaInfo(info);
    const OSType codec = info.audio.format;
    // StartMovieSound already asks its producer for the target's rate and channels, so only other
    // sources are compared: 44100 Hz for a 48000 Hz target needs the resampler.
    const bool resample =
        fAudioKind != kMovie && (info.audio.sampleRate != a.sampleRate || info.audio.channels != a.channels);
    CMediaEncoder* decoder = nullptr;
    if (codec == 'ac3 ') {
        // Like the MPEG decoder it delivers the stream's own rate and
        // channels; the resampler makes the target's of them.
        decoder = new CAC3AudioMediaDecoder(info.audio.sampleRate, info.audio.channels);
        AddStage(decoder);
    } else if (codec == 'm1a ' || codec == 'm2a ') {
        decoder = new CMPEGAudioMediaDecoder(a.sampleRate, a.channels);
        AddStage(decoder);
    }
    if (!decoder && !resample) return source;
    const bool lpcm = a.format == mediaSettingsAudioFormat_LPCM;
    // Only the last queue of the chain gets the file, so an LPCM target stores the finished
    // samples. Either stage alone writes straight to this queue; when both are needed, the decoder
    // feeds an extra queue that the resampler reads.
    CMediaEncoderBufferQueues* output =
        fSupervisor->MakeNewQueue(192000, 40, kMediaBufferPCM, lpcm ? &fPass2Audio : nullptr, 54);
    CMediaEncoderBufferQueues* resamplerSource = source;
    if (decoder) {
        decoder->SetSrcQueues(source);
        if (resample) {
            resamplerSource = fSupervisor->MakeNewQueue(192000, 40, kMediaBufferPCM);
            decoder->SetDstQueues(resamplerSource);
        } else {
            decoder->SetDstQueues(output);
        }
        StartStage(decoder);
    }
    if (resample) {
        // A decoder delivers the source's own rate and channels.
        auto* resampler = new CAudioResampleEncoder(info.audio.sampleRate, info.audio.channels, a.sampleRate,
                                                    a.channels);
        AddStage(resampler);
        resampler->SetSrcQueues(resamplerSource);
        resampler->SetDstQueues(output);
        StartStage(resampler);
    }
    return output;
}

CMediaConverter::Queues CMediaConverter::StartEncoders(const Queues& in) {
    // Starting from a copy lets a stream that is not encoded here pass through on its own queue.
    // For DV both do, and the exporter reads them directly.
    Queues out = in;
    const bool dv = fSettings.video.format == mediaSettingsVideoFormat_DV ||
                    fSettings.systemType == mediaSettingsSystem_DV;
    if (fHasVideo && fReEncodeVideo && !dv && in.video) {
        const TMediaSettingsVideo& v = fSettings.video;
        // The queue is given fPass2Video, so the encoded stream is stored while the multiplexer
        // reads it: one pass makes the elementary file and measures the final stream.
        out.video = fSupervisor->MakeNewQueue(v.stdBufferSize, 10, kMediaBufferMPEGVideo, &fPass2Video, 0);
        auto* encoder = new CMPEGVideoMediaEncoderVemo(v);
        AddStage(encoder);
        if (AttachHandler()) encoder->SetProgressHandler(fProgressHandler.get());
        encoder->SetNumberOfFrames(fVideoFrames);
        encoder->SetSrcQueues(in.video);
        encoder->SetDstQueues(out.video);
        StartStage(encoder);
    }
    const TMediaSettingsAudio& a = fSettings.audio;
    // LPCM is left out because it needs no encoding; an earlier queue is given its file. The video
    // encoder may already be running when a throw below ends the pass, so the caller has to run
    // Cleanup.
    if (fHasAudio && fReEncodeAudio && !dv && a.format != mediaSettingsAudioFormat_LPCM && in.audio) {
        if (a.format != mediaSettingsAudioFormat_MPEG && a.format != mediaSettingsAudioFormat_AC3)
            LException::Throw(kNoAudioEncoderErr);
        const bool ac3 = a.format == mediaSettingsAudioFormat_AC3;
        if (ac3 && !CAC3EncoderWrapper::IsAvailable()) LException::Throw(kMissingCodecErr);
        out.audio = fSupervisor->MakeNewQueue(a.stdBufferSize, 10, ac3 ? kMediaBufferAC3 : kMediaBufferAudio,
                                              &fPass2Audio, 0);
        CMPEGAudioMediaEncoder* encoder =
            ac3 ? static_cast<CMPEGAudioMediaEncoder*>(new CAC3AudioMediaEncoder(a))
                : new CMPEGAudioMediaEncoderVemo(a);
        AddStage(encoder);
        if (AttachHandler()) encoder->SetProgressHandler(fProgressHandler.get());
        encoder->SetSrcQueues(in.audio);
        encoder->SetDstQueues(out.audio);
        StartStage(encoder);
    }
    return out;
}

// --- Sinks

void CMediaConverter::StartMuxer(SInt64 total, SInt64* counter, CMediaEncoderBufferQueues* output, const Queues& in,
                                 long count, const unsigned char* endCodes, bool endCodesWanted) {
    // Pass 1 gives no output and a total of 0: it only measures the stream, into fMediaSize. Pass
    // 2 hands that size back as the total and counts into fPass2Count, so pass 1 has to come
    // first.
    auto* muxer = new CMediaMuxerMulti(&fSettings, total, counter);
    AddStage(muxer);
    if (fCurrentPass == 2 && AttachHandler()) muxer->SetProgressHandler(fProgressHandler.get());
    if (in.video) muxer->SetSrcQueues(in.video, CMediaMuxer::kVideoSlot);
    if (in.audio) muxer->SetSrcQueues(in.audio, CMediaMuxer::kAudioSlot);
    // The multiplexer calls back into this converter for navigation packs: PutNV_PCK_Info acts
    // only in pass 1 and GetNV_PCK_Data only in pass 2, both by fCurrentPass.
    muxer->SetNV_PCKClient(this);
    muxer->SetDstQueues(output);
    if (endCodesWanted) muxer->AddSequenceEndCodes(count, endCodes);
    muxer->SetDoSystemHeader(fDoSystemHeader);
    muxer->SetDoISOEndCode(fISOEndCode);
    StartStage(muxer);
}

void CMediaConverter::StartDVExporter(const Queues& in) {
    // The exporter takes the multiplexer's place and is given the output file itself. It needs
    // fVideoFrames, which must be set by now.
    auto* exporter = new CDVExporter(fDVOutput, fSettings, fVideoFrames);
    AddStage(exporter);
    if (AttachHandler()) exporter->SetProgressHandler(fProgressHandler.get());
    if (in.video) exporter->SetSrcQueues(in.video, CMediaMuxer::kVideoSlot);
    if (in.audio) exporter->SetSrcQueues(in.audio, CMediaMuxer::kAudioSlot);
    StartStage(exporter);
}

// --- Passes

void CMediaConverter::DoPass0() {
    ThrowIfNotPrepared();
    fCurrentPass = 0;
    // Only an MPEG source that is to be re-encoded needs counting. A movie's count comes from
    // StartMovieVideo, and a positive count set earlier is kept.
    if (!fHasVideo || !fReEncodeVideo || fVideoKind == kMovie || fVideoFrames > 0) return;
    try {
        OpenPass(fPassTimes[0]);
        fHandlerAttached = false;
        const TFSSpec noAudio;
        // With the audio kind set to none, StartSourceQueues opens no sound. The kind is put back
        // on both paths, as later passes depend on it.
        const SInt32 audioKind = fAudioKind;
        fAudioKind = kNoSource;
        Queues sources;
        try {
            StartSourceQueues(fVideoSource, noAudio, sources, true);
        } catch (...) {
            fAudioKind = audioKind;
            throw;
        }
        fAudioKind = audioKind;
        StartVideoDecoder(sources.video, false, &fVideoFrames);
        WaitForCompletion();
        Cleanup();
    } catch (...) {
        Cleanup();
        throw;
    }
}

void CMediaConverter::DoPass1(long count, const unsigned char* endCodes, bool keepTemporary) {
    ThrowIfNotPrepared();
    fCurrentPass = 1;
    fMediaSize = 0;
    fHandlerAttached = false;
    fPartialFiles.clear();
    // The queues take their file names from fPass2Video and fPass2Audio, so these members hold the
    // temporary names during the pass while the final ones wait in the locals.
    TFSSpec finalVideo = fPass2Video, finalAudio = fPass2Audio;
    if (fHasVideo && fReEncodeVideo) fPass2Video = MakeFileTemporary(fPass2Video);
    if (fHasAudio && fReEncodeAudio) fPass2Audio = MakeFileTemporary(fPass2Audio);
    const bool dv = fSettings.systemType == mediaSettingsSystem_DV;
    // The files are listed before a stage starts, so a failure at any later point finds them. For
    // DV the catch block removes the exporter's file instead.
    if (fHasVideo && fReEncodeVideo && !dv) fPartialFiles.push_back(fPass2Video);
    if (fHasAudio && fReEncodeAudio && !dv) fPartialFiles.push_back(fPass2Audio);
    try {
        OpenPass(fPassTimes[1]);
        Queues sources;
        StartSourceQueues(fVideoSource, fAudioSource, sources, !(fHasVideo && fReEncodeVideo));
        if (fHasVideo && fReEncodeVideo && (fVideoKind == kMultiplexed || fVideoKind == kElementary))
            sources.video = StartVideoDecoder(sources.video, true, nullptr);
        if (fHasAudio && fReEncodeAudio && sources.audio) sources.audio = StartAudioDecoder(sources.audio);
        Queues encoded = StartEncoders(sources);
        if (dv) StartDVExporter(encoded);
        else StartMuxer(0, &fMediaSize, nullptr, encoded, count, endCodes, true);
        WaitForCompletion();
        const bool lpcm = fSettings.audio.format == mediaSettingsAudioFormat_LPCM;
        // Cleanup comes first: it ends the threads and queues behind the samples, and the header
        // needs the file's final length. The flag then makes pass 2 skip the header. Cleanup runs
        // again below, so it has to bear a repeated call.
        if (fHasAudio && fReEncodeAudio && lpcm && !dv && fPass2Audio.Exists()) {
            Cleanup();
            FinishLPCMFile();
            fAudioHeaderSkip = true;
        }
        if (!lpcm) fAudioHeaderSkip = false;
        Cleanup();
    } catch (...) {
        // The threads end before their files are deleted. The final names are then restored, so
        // that another try does not add .tmp to a name that already has it.
        Cleanup();
        DeletePartialFiles();
        if (dv && fDVOutput.Exists()) UFSSpec::Delete(fDVOutput, false);
        fPass2Video = finalVideo;
        fPass2Audio = finalAudio;
        throw;
    }
    fPartialFiles.clear();
    // The members keep the temporary names here, so pass 2 reads those files, and giving them
    // their final names is left to the caller.
    if (keepTemporary) return;
    if (fHasVideo && fReEncodeVideo && !dv) {
        FinalizeTempFile(fPass2Video, finalVideo);
        fPass2Video = finalVideo;
    }
    if (fHasAudio && fReEncodeAudio && !dv) {
        FinalizeTempFile(fPass2Audio, finalAudio);
        fPass2Audio = finalAudio;
    }
}

void CMediaConverter::DoPass2(long count, const unsigned char* endCodes) {
    ThrowIfNotPrepared();
    if (fSettings.systemType == mediaSettingsSystem_DV) return;
    if (!fDataConsumer) LException::Throw(paramErr);
    fCurrentPass = 2;
    fPass2Count = 0;
    fHandlerAttached = false;
    const SInt32 videoKind = fVideoKind, audioKind = fAudioKind;
    const bool sameFile = fSameFile;
    // A re-encoded stream now comes from pass 1's elementary file. Clearing fSameFile gives a
    // copied partner its own reader: with video re-encoded and audio copied from one multiplexed
    // file, the audio stays kMultiplexed and StartSourceQueues starts a separate reader and
    // demultiplexer for it.
    if (fHasVideo && fReEncodeVideo) fVideoKind = kElementary, fSameFile = false;
    if (fHasAudio && fReEncodeAudio) fAudioKind = kElementary, fSameFile = false;
    try {
        OpenPass(fPassTimes[2]);
        Queues sources;
        StartSourceQueues(fPass2Video, fPass2Audio, sources, false);
        CMediaEncoderBufferQueues* output = fSupervisor->MakeNewQueue(fSettings.mux.packetSize, 100,
                                                                      kMediaBufferMultiplexed);
        auto* consumer = new CMediaConsumerCallback(fDataConsumer);
        AddStage(consumer);
        consumer->SetPriorityLevel(50);
        consumer->SetQueues(output);
        StartMuxer(fMediaSize, &fPass2Count, output, sources, count, endCodes, true);
        StartStage(consumer);
        WaitForCompletion();
        Cleanup();
    } catch (...) {
        Cleanup();
        fVideoKind = videoKind, fAudioKind = audioKind, fSameFile = sameFile;
        throw;
    }
    // The kinds describe the original sources again, as a repeated pass 1 needs them.
    fVideoKind = videoKind, fAudioKind = audioKind, fSameFile = sameFile;
}

void CMediaConverter::StartVirtualPass2() {
    ThrowIfNotPrepared();
    fCurrentPass = 2;
    fPass2Count = 0;
    fHandlerAttached = true;
    fVirtualEnd = false;
    if (fSettings.systemType == mediaSettingsSystem_DV) return;
    const SInt32 videoKind = fVideoKind, audioKind = fAudioKind;
    const bool sameFile = fSameFile;
    if (fHasVideo && fReEncodeVideo) fVideoKind = kElementary, fSameFile = false;
    if (fHasAudio && fReEncodeAudio) fAudioKind = kElementary, fSameFile = false;
    try {
        OpenPass(fPassTimes[2]);
        Queues sources;
        StartSourceQueues(fPass2Video, fPass2Audio, sources, false);
        // The caller takes the place of the consumer stage, emptying this queue through
        // ReadVirtualPass2. Nothing waits or cleans up on success, so the stages are left running
        // when this method returns.
        fVirtualQueue = fSupervisor->MakeNewQueue(fSettings.mux.packetSize, 100, kMediaBufferMultiplexed);
        StartMuxer(fMediaSize, &fPass2Count, fVirtualQueue, sources, 0, nullptr, false);
    } catch (...) {
        Cleanup();
        fVideoKind = videoKind, fAudioKind = audioKind, fSameFile = sameFile;
        throw;
    }
    // StartSourceQueues has already read the kinds, so they can be restored while the stages run.
    fVideoKind = videoKind, fAudioKind = audioKind, fSameFile = sameFile;
}

void CMediaConverter::ReadVirtualPass2(void* buffer, long length) {
    if (!fVirtualQueue) LException::Throw('nilP');
    if (fVirtualEnd) LException::Throw('asrt');
    long n = length;
    // n goes in as the wanted length and comes back as the delivered one. If the last 2048 bytes
    // arrive together with the end, this read succeeds and the next throws 'asrt'; if only 500 of
    // 2048 arrive, eofErr is thrown at once.
    if (fVirtualQueue->ReadData(buffer, n) != 0) fVirtualEnd = true;
    if (n < length) LException::Throw(eofErr);
}

void CMediaConverter::EndVirtualPass2() {
    // A successful StartVirtualPass2 has to be paired with this call, since it leaves its threads
    // and queues in place.
    Cleanup();
}
