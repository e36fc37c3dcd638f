// The MP3 decoder kit: an MPEG-1/2 Layer III decoder in a shared library of
// its own, created with mp3decCreateObjectExtBuf and used through
// IMpgaDecoder. Input is fed frame by frame; each DecodeFrame gives one
// frame of interleaved 16-bit samples in host byte order.
#pragma once

#include "base/MacTypes.h"

using SSC = UInt32;

// Statuses: the top two bits 00 mean success, 01 a warning, 10 and 11 an
// error.
constexpr SSC SSC_OK = 0x00000000;
constexpr SSC SSC_W_MPGA_CRCERROR = 0x41010001;
constexpr SSC SSC_W_MPGA_NOMAINDATA = 0x41010002;
constexpr SSC SSC_I_MPGA_SYNCSEARCHED = 0x81010001;
constexpr SSC SSC_E_MPGA_SYNCLOST = 0x81010002;
constexpr SSC SSC_E_MPGA_SYNCNEEDDATA = 0x81010003;
constexpr SSC SSC_E_MPGA_SYNCEOF = 0x81010004;
constexpr SSC SSC_E_MPGA_FAILED = 0x81010005;
constexpr SSC SSC_E_WRONGPARAMETER = 0x81000001;

inline bool SSC_SUCCESS(SSC status) {
    return (status >> 30) <= 1;
}

class IMpgaDecoder {
public:
    // Bytes taken of count.
    virtual long Fill(const unsigned char* bytes, long count) = 0;
    virtual SSC DecodeFrame(short* out, long outBytes, long* written, unsigned char* ancillary,
                            long* ancillaryBytes) = 0;
    // Forgets buffered input and the bit reservoir.
    virtual SSC Reset() = 0;
    virtual SSC SetInputEof() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IMpgaDecoder() = default;
};

// The entry point the kit's library exports.
extern "C" SSC mp3decCreateObjectExtBuf(void* buffer, long bufferSize, long, long, long, IMpgaDecoder** decoder);
using Mp3decCreateProc = SSC (*)(void*, long, long, long, long, IMpgaDecoder**);

class MP3DecoderKit {
public:
    static constexpr const char* kLibraryName = "libkavor_mp3dec.so";

    // Loads the kit from the program's own folder (once) and creates a
    // decoder; SSC_E_WRONGPARAMETER with no decoder when the kit is missing.
    static SSC CreateDecoder(void* buffer, long bufferSize, IMpgaDecoder** decoder);
};
