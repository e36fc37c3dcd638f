/*
 * Finds the AC-3 encoder's entry points by name and keeps them as function pointers, which callers
 * may use once IsBound answers true.
 */
#include "codecs/CAC3EncoderWrapper.h"

#include "codecs/CodecBundles.h"

namespace {

constexpr const char* kLibraryName = "AC3Enc.bundle";

template <typename Proc> Proc Entry(void* library, const char* name) {
    // Null for a library that did not load, so the lookups need no test before them.
    return library ? reinterpret_cast<Proc>(CodecBundles::Symbol(library, name)) : nullptr;
}

} // namespace

bool CAC3EncoderWrapper::IsAvailable() {
    void* library = CodecBundles::Load(kLibraryName);
    auto available = Entry<MAC3_AvailableProc>(library, "MAC3_Available");
    return available && Entry<MAC3_InitProc>(library, "MAC3_Init") &&
           Entry<MAC3_EncodeProc>(library, "MAC3_Encode") && available() != 0;
}

CAC3EncoderWrapper::CAC3EncoderWrapper() {
    void* library = CodecBundles::Load(kLibraryName);
    Init = Entry<MAC3_InitProc>(library, "MAC3_Init");
    Encode = Entry<MAC3_EncodeProc>(library, "MAC3_Encode");
    // Also false when the library binds but reports no codec.
    fBound = !(!Init || !Encode || !IsAvailable());
}
