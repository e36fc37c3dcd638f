#include "quicktime/FFmpegLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <string>

namespace {
// The versions the program was built against: another major version would
// not match the headers' structures.
std::string Soname(const char* name, int major) {
    return "lib" + std::string(name) + ".so." + std::to_string(major);
}

void* Open(const char* name, int major) {
    return dlopen(Soname(name, major).c_str(), RTLD_NOW | RTLD_LOCAL);
}
} // namespace

const FFmpegLibraries& FFmpegLibraries::Calls() {
    // A function-local static: the first caller loads, concurrent callers wait.
    static const FFmpegLibraries& sLoaded = [] () -> const FFmpegLibraries& {
        static FFmpegLibraries libraries;
        if (!libraries.Load()) {
            const char* why = dlerror();
            std::fprintf(stderr, "kavor: the FFmpeg libraries cannot be loaded: %s\n", why ? why : "a function is missing");
            std::abort();
        }
        return libraries;
    }();
    return sLoaded;
}

// The libraries stay loaded until the process ends: their functions may be
// called at any time after.
bool FFmpegLibraries::Load() {
    void* const handles[] = {Open("avformat", LIBAVFORMAT_VERSION_MAJOR), Open("avcodec", LIBAVCODEC_VERSION_MAJOR),
                             Open("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                             Open("swscale", LIBSWSCALE_VERSION_MAJOR),
                             Open("avutil", LIBAVUTIL_VERSION_MAJOR)};
    for (void* handle : handles)
        if (!handle) return false;
    auto find = [&](const char* symbol) -> void* {
        for (void* handle : handles)
            if (void* address = dlsym(handle, symbol)) return address;
        return nullptr;
    };
    bool complete = true;
#define KAVOR_FFMPEG_FIND(name)                                         \
    name = reinterpret_cast<decltype(&::name)>(find(#name));            \
    complete = complete && name != nullptr;
    KAVOR_FFMPEG_CALLS(KAVOR_FFMPEG_FIND)
#undef KAVOR_FFMPEG_FIND
    // Damaged input is reported by the movie calls' own codes; the
    // libraries' notes about it would only clutter the standard error.
    if (complete) av_log_set_level(AV_LOG_FATAL);
    return complete;
}
