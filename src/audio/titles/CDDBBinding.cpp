#include "src/audio/titles/CDDBBinding.h"

#include "base/MacErrors.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The loader's codes.
constexpr OSErr kNoLibraryErr = fnfErr;
constexpr OSErr kNoSymbolErr = -2809;

bool sCDDBMachLoaded = false;
void* sLibrary = nullptr;

#define CDDB_POINTER(name, params, args) CddbStatus(*p_##name) params = nullptr;
CDDB_ENTRY_POINTS(CDDB_POINTER)
#undef CDDB_POINTER

// Only the library beside the program is loaded, by its absolute path: the
// library search path and the working folder never decide which code runs.
std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::string();
    std::string path(buffer.data(), size_t(n));
    return path.substr(0, path.rfind('/'));
}

OSErr BindAll(void* library) {
#define CDDB_BIND(name, params, args)                                                                           \
    p_##name = reinterpret_cast<decltype(p_##name)>(dlsym(library, #name));                                     \
    if (!p_##name) return kNoSymbolErr;
    CDDB_ENTRY_POINTS(CDDB_BIND)
#undef CDDB_BIND
    return noErr;
}

} // namespace

OSErr CDDBMachInit() {
    if (sCDDBMachLoaded) return noErr;
    std::string folder = ProgramFolder();
    if (folder.empty()) return kNoLibraryErr;
    if (!sLibrary) sLibrary = dlopen((folder + "/" + CDDBCarbonLib::kLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!sLibrary) return kNoLibraryErr;
    OSErr status = BindAll(sLibrary);
    if (status != noErr) return status;
    sCDDBMachLoaded = true;
    return noErr;
}

void CDDBMachResetForTesting() { sCDDBMachLoaded = false; }

#define CDDB_FORWARD(name, params, args)                                                                        \
    CddbStatus name params { return p_##name ? p_##name args : CDDBCarbonLib::kNotConfigured; }
CDDB_ENTRY_POINTS(CDDB_FORWARD)
#undef CDDB_FORWARD
