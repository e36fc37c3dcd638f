/*
 * Finds the AC-3 decoder's entry points by name and keeps them as function pointers, which callers
 * may use once IsBound answers true.
 */
#include "codecs/CAC3DecoderWrapper.h"

#include "codecs/CodecBundles.h"

namespace {

constexpr const char* kLibraryName = "AC3Dec.bundle";

template <typename Proc> Proc Entry(void* library, const char* name) {
    // A library that failed to load gives null entries, so callers need not test it separately.
    return library ? reinterpret_cast<Proc>(CodecBundles::Symbol(library, name)) : nullptr;
}

} // namespace

bool CAC3DecoderWrapper::IsAvailable() {
    void* library = CodecBundles::Load(kLibraryName);
    auto available = Entry<MAC3_AvailableProc>(library, "MAC3_Available");
    return available && Entry<MAC3_InitProc>(library, "MAC3_Init") &&
           Entry<MAC3_FrameInfoProc>(library, "MAC3_FrameInfo") && Entry<MAC3_DecodeProc>(library, "MAC3_Decode") &&
           available() != 0;
}

CAC3DecoderWrapper::CAC3DecoderWrapper() {
    void* library = CodecBundles::Load(kLibraryName);
    Init = Entry<MAC3_InitProc>(library, "MAC3_Init");
    FrameInfo = Entry<MAC3_FrameInfoProc>(library, "MAC3_FrameInfo");
    Decode = Entry<MAC3_DecodeProc>(library, "MAC3_Decode");
    // Finding the entries is not enough: IsAvailable also asks the library whether its codec is
    // present.
    fBound = !(!Init || !FrameInfo || !Decode || !IsAvailable());
}
