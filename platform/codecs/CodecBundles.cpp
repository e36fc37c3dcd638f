/*
 * Finds the running program's folder through /proc and loads libraries and their symbols from
 * there.
 */
#include "codecs/CodecBundles.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

std::string CodecBundles::ProgramFolder() {
    std::vector<char> buffer(4096);
    // readlink adds no terminating zero, so the string is built from the count.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::string();
    std::string path(buffer.data(), size_t(n));
    return path.substr(0, path.rfind('/'));
}

// dlopen answers the same handle for a library that is already loaded.
void* CodecBundles::Load(const std::string& name) {
    std::string folder = ProgramFolder();
    if (folder.empty()) return nullptr;
    std::string path = folder + "/" + name;
    // RTLD_LOCAL keeps equal names in different libraries, such as MAC3_Init, apart.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* CodecBundles::Symbol(void* library, const char* name) {
    return library ? dlsym(library, name) : nullptr;
}
