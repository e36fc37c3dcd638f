// The entry points of the AC-3 codec libraries ("AC3Enc.bundle",
// "AC3Dec.bundle"). Sample pointers address 64-bit floating-point samples in
// [-1, 1] of one channel inside an interleaved buffer: a channel's next sample
// is `stride` values further on. Every library keeps its codec state per
// calling thread; MAC3_Init starts that state afresh.
#pragma once

#include <cstdint>

// Nonzero when the library can do its work (libavcodec has the codec).
using MAC3_AvailableProc = int (*)();
using MAC3_InitProc = void (*)();
// One frame of 1536 samples a channel into out (outLength: room in, bytes
// out); the output's 16-bit words come with their two bytes swapped.
using MAC3_EncodeProc = int16_t (*)(int channelsArgument, const double* first, const double* second, int stride,
                                    int sampleRate, int flag, int kbitRate, unsigned char* out, long* outLength);
// The frame at `frame` (available bytes of it): its sample rate, bit rate,
// effects flag, coding mode and size in bytes; channelValues gets six values
// (the bitstream's mode, dialogue normalisation, mix levels, surround mode).
using MAC3_FrameInfoProc = int16_t (*)(const unsigned char* frame, long available, long* sampleRate, long* bitRate,
                                       int* lfe, int* mode, long* frameSize, long channelValues[6]);
// One block (0 to 5) of 256 samples of the frame into the six channel slots
// (left, centre, right, left surround, right surround, effects; null for a
// slot the stream does not have), each with the stride given.
using MAC3_DecodeProc = int16_t (*)(int reserved, const unsigned char* frame, double* const outputs[6], int stride,
                                    int modeAndLfe, int block, double first, double second, double third);
