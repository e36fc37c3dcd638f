// The FFmpeg libraries, loaded on first use rather than with the program:
// they and the codec libraries they pull in take a good part of a second to
// map and initialise, which every start would pay although most runs never
// convert a movie or a sound. Every call into them goes through Get().
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#define KAVOR_FFMPEG_CALLS(CALL) \
    CALL(av_channel_layout_default) \
    CALL(av_dict_free) \
    CALL(av_find_best_stream) \
    CALL(av_dict_set) \
    CALL(av_frame_alloc) \
    CALL(avio_open) \
    CALL(avio_closep) \
    CALL(avformat_write_header) \
    CALL(avformat_new_stream) \
    CALL(avformat_free_context) \
    CALL(avformat_alloc_output_context2) \
    CALL(avcodec_parameters_from_context) \
    CALL(av_write_trailer) \
    CALL(av_packet_rescale_ts) \
    CALL(av_interleaved_write_frame) \
    CALL(av_frame_make_writable) \
    CALL(av_frame_free) \
    CALL(av_frame_get_buffer) \
    CALL(av_frame_unref) \
    CALL(av_get_audio_frame_duration2) \
    CALL(av_get_bits_per_sample) \
    CALL(av_log_set_level) \
    CALL(av_mallocz) \
    CALL(av_new_packet) \
    CALL(av_opt_set_int) \
    CALL(av_packet_alloc) \
    CALL(av_packet_free) \
    CALL(av_packet_unref) \
    CALL(av_read_frame) \
    CALL(av_rescale) \
    CALL(av_rescale_rnd) \
    CALL(av_seek_frame) \
    CALL(avcodec_alloc_context3) \
    CALL(avcodec_find_decoder) \
    CALL(avcodec_flush_buffers) \
    CALL(avcodec_find_encoder) \
    CALL(avcodec_free_context) \
    CALL(avcodec_open2) \
    CALL(avcodec_parameters_to_context) \
    CALL(avcodec_receive_frame) \
    CALL(avcodec_receive_packet) \
    CALL(avcodec_send_frame) \
    CALL(avcodec_send_packet) \
    CALL(avio_size) \
    CALL(avformat_close_input) \
    CALL(avformat_find_stream_info) \
    CALL(avformat_open_input) \
    CALL(swr_alloc_set_opts2) \
    CALL(swr_convert) \
    CALL(swr_free) \
    CALL(swr_get_out_samples) \
    CALL(swr_init) \
    CALL(swr_set_matrix) \
    CALL(sws_alloc_context) \
    CALL(sws_freeContext) \
    CALL(sws_getContext) \
    CALL(sws_init_context) \
    CALL(sws_scale) \
    CALL(sws_scale_frame)

class FFmpegLibraries {
public:
    // The loaded libraries (loaded by the first caller, once). Libraries that
    // cannot be loaded end the program with a message, as the dynamic linker
    // would have at start-up.
    static const FFmpegLibraries& Calls();

#define KAVOR_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    KAVOR_FFMPEG_CALLS(KAVOR_FFMPEG_MEMBER)
#undef KAVOR_FFMPEG_MEMBER

private:
    bool Load();
};
