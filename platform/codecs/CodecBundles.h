// Codec libraries that sit beside the program and are loaded from there by
// absolute path: the library search path and the working folder never decide
// which code runs.
#pragma once

#include <string>

class CodecBundles {
public:
    // The folder of the running program.
    static std::string ProgramFolder();
    // The library of that name beside the program, loaded (once; later calls
    // answer the same handle), or null.
    static void* Load(const std::string& name);
    // An entry point of a loaded library, or null.
    static void* Symbol(void* library, const char* name);
};
