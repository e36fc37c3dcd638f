/*
 * Binds the decoder library's creation function on the first request and forwards each decoder
 * request to it, or answers with an error when the function could not be found.
 */
#include "kits/MP3DecoderKit.h"

#include "codecs/CodecBundles.h"

#include <mutex>

namespace {

Mp3decCreateProc LoadKit() {
    void* library = CodecBundles::Load(MP3DecoderKit::kLibraryName);
    return reinterpret_cast<Mp3decCreateProc>(CodecBundles::Symbol(library, "mp3decCreateObjectExtBuf"));
}

}  // namespace

SSC MP3DecoderKit::CreateDecoder(void* buffer, long bufferSize, IMpgaDecoder** decoder) {
    static std::once_flag once;
    static Mp3decCreateProc create = nullptr;
    // A null result is kept as well: later calls fail at once without another attempt to load.
    std::call_once(once, [] { create = LoadKit(); });
    *decoder = nullptr;
    if (create == nullptr)
        return SSC_E_WRONGPARAMETER;
    return create(buffer, bufferSize, 0, 0, 0, decoder);
}
