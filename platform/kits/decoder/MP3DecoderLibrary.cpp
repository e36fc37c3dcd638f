// The kit's shared library: the decoder over libmpg123's feed mode. Every
// frame, a Xing or Info frame included, is decoded as audio at the stream's
// own rate and channel count, without gapless trimming, and nothing is
// printed.
#include "kits/MP3DecoderKit.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>

namespace {

// Input is pushed in through Fill and audio pulled out one frame at a time by DecodeFrame, all
// through one mpg123 handle that Open must have set up first. The destructor is protected, so
// callers end the object through Release.
class MpgaDecoder final : public IMpgaDecoder {
public:
    bool Open() {
        static std::once_flag once;
        // mpg123_init works for the whole process, so it runs once even when several threads
        // create decoders.
        std::call_once(once, [] { mpg123_init(); });
        mHandle = mpg123_new(nullptr, nullptr);
        if (mHandle == nullptr)
            return false;
        mpg123_param(mHandle, MPG123_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0);
        mpg123_param(mHandle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        // Clearing the accepted formats first leaves just those added below: each rate the library
        // knows, mono or stereo, as signed 16-bit samples.
        mpg123_format_none(mHandle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        return mpg123_open_feed(mHandle) == MPG123_OK;
    }

    long Fill(const unsigned char* bytes, long count) override {
        if (count <= 0)
            return 0;
        return mpg123_feed(mHandle, bytes, size_t(count)) == MPG123_OK ? count : 0;
    }

    SSC DecodeFrame(short* out, long outBytes, long* written, unsigned char*, long* ancillaryBytes) override {
        *written = 0;
        if (ancillaryBytes)
            *ancillaryBytes = 0;
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int result = mpg123_decode_frame(mHandle, &frame, &audio, &bytes);
        // MPG123_NEW_FORMAT only announces the rate and channels; the second call fetches the
        // audio.
        if (result == MPG123_NEW_FORMAT)
            result = mpg123_decode_frame(mHandle, &frame, &audio, &bytes);
        // Running dry means "feed more" until SetInputEof was called, and the end of the stream
        // afterwards.
        if (result == MPG123_NEED_MORE)
            return mInputEnded ? SSC_E_MPGA_SYNCEOF : SSC_E_MPGA_SYNCNEEDDATA;
        if (result == MPG123_DONE)
            return SSC_E_MPGA_SYNCEOF;
        if (result != MPG123_OK)
            return SSC_E_MPGA_FAILED;
        // A frame that does not fit is cut to outBytes: 1152 stereo frames need 1152 × 4 = 4608
        // bytes.
        if (long(bytes) > outBytes)
            bytes = size_t(outBytes);
        std::memcpy(out, audio, bytes);
        *written = long(bytes);
        return SSC_OK;
    }

    SSC Reset() override {
        mInputEnded = false;
        // Reopening the feed drops buffered input; the handle keeps its parameters and formats.
        mpg123_close(mHandle);
        return mpg123_open_feed(mHandle) == MPG123_OK ? SSC_OK : SSC_E_MPGA_FAILED;
    }

    SSC SetInputEof() override {
        mInputEnded = true;
        return SSC_OK;
    }

    void Release() override { delete this; }

protected:
    ~MpgaDecoder() override {
        if (mHandle) {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
    }

private:
    mpg123_handle* mHandle = nullptr;
    bool mInputEnded = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) SSC mp3decCreateObjectExtBuf(void* buffer, long bufferSize, long,
                                                                              long, long, IMpgaDecoder** decoder) {
    if (decoder == nullptr)
        return SSC_E_WRONGPARAMETER;
    *decoder = nullptr;
    // The buffer is checked but not used: the decoder is allocated with new.
    if (buffer == nullptr || bufferSize <= 0)
        return SSC_E_WRONGPARAMETER;
    MpgaDecoder* made = new MpgaDecoder;
    if (!made->Open()) {
        made->Release();
        return SSC_E_MPGA_FAILED;
    }
    *decoder = made;
    return SSC_OK;
}
