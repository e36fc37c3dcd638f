// A fuzz run's input as a file of its own: made new by mkstemp for each run
// and removed when the run ends, so that a long fuzzing session leaves
// nothing behind in /tmp.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

class FuzzScratchFile {
public:
    // prefix names the harness; the file holds the given bytes.
    FuzzScratchFile(const char* prefix, const void* bytes, size_t size)
        : fPath(std::string("/tmp/") + prefix + "-XXXXXX") {
        const int fd = mkstemp(fPath.data());
        if (fd < 0) std::abort();
        const char* at = static_cast<const char*>(bytes);
        while (size > 0) {
            const ssize_t n = write(fd, at, size);
            if (n <= 0) std::abort();
            at += n;
            size -= size_t(n);
        }
        close(fd);
    }
    ~FuzzScratchFile() { unlink(fPath.c_str()); }
    FuzzScratchFile(const FuzzScratchFile&) = delete;
    FuzzScratchFile& operator=(const FuzzScratchFile&) = delete;

    const char* Path() const { return fPath.c_str(); }

private:
    std::string fPath;
};
