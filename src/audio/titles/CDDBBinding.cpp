/*
 * Binds the title-database library at run time. One macro list, CDDB_ENTRY_POINTS, is expanded
 * three times here: into function pointers, into the lookups that fill them, and into the
 * forwarding functions that callers use. CDDBMachInit must succeed before the forwarders can be
 * relied on to reach the library.
 */
#include "src/audio/titles/CDDBBinding.h"

#include "base/MacErrors.h"
#include "codecs/CodecBundles.h"

namespace {

// The loader's codes.
constexpr OSErr kNoLibraryErr = fnfErr;
constexpr OSErr kNoSymbolErr = -2809;

bool sCDDBMachLoaded = false;
void* sLibrary = nullptr;

#define CDDB_POINTER(name, params, args) CddbStatus(*p_##name) params = nullptr;
CDDB_ENTRY_POINTS(CDDB_POINTER)
#undef CDDB_POINTER

OSErr BindAll(void* library) {
// A missing symbol returns from BindAll at once; the loaded flag then stays false, and the next
// CDDBMachInit repeats every lookup.
#define CDDB_BIND(name, params, args)                                                                           \
    p_##name = reinterpret_cast<decltype(p_##name)>(CodecBundles::Symbol(library, #name));                      \
    if (!p_##name) return kNoSymbolErr;
    CDDB_ENTRY_POINTS(CDDB_BIND)
#undef CDDB_BIND
    return noErr;
}

} // namespace

OSErr CDDBMachInit() {
    if (sCDDBMachLoaded) return noErr;
    // Only the library beside the program is loaded, by its absolute path.
    if (!sLibrary) sLibrary = CodecBundles::Load(CDDBCarbonLib::kLibraryName);
    if (!sLibrary) return kNoLibraryErr;
    OSErr status = BindAll(sLibrary);
    if (status != noErr) return status;
    sCDDBMachLoaded = true;
    return noErr;
}

void CDDBMachResetForTesting() { sCDDBMachLoaded = false; }

// An unbound entry answers kNotConfigured instead of calling through a null pointer.
#define CDDB_FORWARD(name, params, args)                                                                        \
    CddbStatus name params { return p_##name ? p_##name args : CDDBCarbonLib::kNotConfigured; }
CDDB_ENTRY_POINTS(CDDB_FORWARD)
#undef CDDB_FORWARD
