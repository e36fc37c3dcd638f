// Scratch files for image file tests: generated disc images, the file
// objects' view of a path, and what the trailer and resources of a written
// UDIF image say.
#pragma once

#include "base/Endian.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/formats/CMemResource.h"

#include "tests/support/ScratchFolderTest.h"
#include "tests/support/FailureCode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ImageTest : public ScratchFolderTest {
protected:
    ImageTest() : ScratchFolderTest("kavor-images") {}

    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }

    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    std::vector<uint8_t> ReadBytes(const std::string& name) const {
        std::string text = ReadFile(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // Runs a tool on files of the scratch folder; its exit status.
    int Run(const std::string& command, std::string* output = nullptr) const {
        int status = -1;
        std::string out = RunCommand("cd '" + fRoot + "' && " + command + " 2>&1", &status);
        if (output) *output = out;
        return status;
    }
};

inline std::vector<uint8_t> Noise(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    for (auto& b : bytes) {
        seed = seed * 1664525 + 1013904223;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

// The trailer's fields and the resource-fork copy of a written image.
struct UDIFImage {
    std::vector<uint8_t> file;
    const uint8_t* trailer = nullptr;
    std::vector<uint8_t> resources;

    explicit UDIFImage(std::vector<uint8_t> bytes) : file(std::move(bytes)) {
        if (file.size() < 512) return;
        trailer = file.data() + file.size() - 512;
        uint64_t offset = ReadBE64(trailer + 40), length = ReadBE64(trailer + 48);
        if (offset + length <= file.size())
            resources.assign(file.begin() + long(offset), file.begin() + long(offset + length));
    }
    uint32_t U32(long at) const { return ReadBE32(trailer + at); }
    uint64_t U64(long at) const { return ReadBE64(trailer + at); }
};
