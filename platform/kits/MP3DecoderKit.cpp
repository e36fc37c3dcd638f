#include "kits/MP3DecoderKit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Only a library beside the program is loaded, by its absolute path: the
// library search path and the working folder never decide which code runs.
std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer.data(), size_t(n));
    return path.substr(0, path.rfind('/'));
}

Mp3decCreateProc LoadKit() {
    std::string folder = ProgramFolder();
    if (folder.empty())
        return nullptr;
    std::string path = folder + "/" + MP3DecoderKit::kLibraryName;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    return reinterpret_cast<Mp3decCreateProc>(dlsym(library, "mp3decCreateObjectExtBuf"));
}

}  // namespace

SSC MP3DecoderKit::CreateDecoder(void* buffer, long bufferSize, IMpgaDecoder** decoder) {
    static std::once_flag once;
    static Mp3decCreateProc create = nullptr;
    std::call_once(once, [] { create = LoadKit(); });
    *decoder = nullptr;
    if (create == nullptr)
        return SSC_E_WRONGPARAMETER;
    return create(buffer, bufferSize, 0, 0, 0, decoder);
}
