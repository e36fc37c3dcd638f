// Owning pointers to the libraries' objects, each freed through the loaded
// libraries' own call.
#pragma once

#include "quicktime/FFmpegLibraries.h"

#include <memory>

// One deleter serves all the pointer types through its overloads. The library calls take the
// address of a pointer and null it, which here affects only the by-value parameter.
struct FFmpegFree {
    // Closes an input, so AVFormatContextPtr suits contexts from avformat_open_input, not ones
    // allocated for output.
    void operator()(AVFormatContext* format) const { FFmpegLibraries::Calls().avformat_close_input(&format); }
    void operator()(AVCodecContext* codec) const { FFmpegLibraries::Calls().avcodec_free_context(&codec); }
    void operator()(AVFrame* frame) const { FFmpegLibraries::Calls().av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { FFmpegLibraries::Calls().av_packet_free(&packet); }
    void operator()(SwrContext* resampler) const { FFmpegLibraries::Calls().swr_free(&resampler); }
};

using AVFormatContextPtr = std::unique_ptr<AVFormatContext, FFmpegFree>;
using AVCodecContextPtr = std::unique_ptr<AVCodecContext, FFmpegFree>;
using AVFramePtr = std::unique_ptr<AVFrame, FFmpegFree>;
using AVPacketPtr = std::unique_ptr<AVPacket, FFmpegFree>;
using SwrContextPtr = std::unique_ptr<SwrContext, FFmpegFree>;
