// A disc of two data sessions for the emulated CD-R: xorriso grows an image
// by one session from first/ (one.txt) at block 32 and one from second/
// (two.bin, mapped to /b) at block 64, and the medium file holds the image's
// blocks 2352 bytes apart, user data first, as the emulator keeps a CD.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <filesystem>

namespace twosessiondisc {

// The image's bytes in image; false, with the failure added, when a command
// failed.
inline bool MakeImage(const std::string& folder, std::string& image) {
    std::filesystem::create_directories(folder + "/first");
    std::filesystem::create_directories(folder + "/second");
    std::ofstream(folder + "/first/one.txt") << "first session\n";
    std::ofstream(folder + "/second/two.bin") << std::string(300000, 'x');
    std::string path = folder + "/disc.iso";
    for (const std::string& command :
         {"xorriso -dev '" + path + "' -volid 'Kavor first session' -joliet on -map '" + folder + "/first' / -commit",
          "xorriso -dev '" + path + "' -volid 'Kavor second session' -joliet on -map '" + folder +
              "/second' /b -commit"}) {
        int status = -1;
        std::string out = RunCommand(command + " 2>&1", &status);
        if (status != 0) {
            ADD_FAILURE() << command << "\n" << out;
            return false;
        }
    }
    std::ifstream in(path, std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The emulator's layout of the two closed sessions of an image of that size.
inline std::string Layout(size_t imageBytes) {
    return "session 1 closed\ntrack 1 32 32 8 0\nsession 2 closed\ntrack 2 64 " +
           std::to_string(imageBytes / 2048 - 64) + " 8 0\n";
}

// medium.bin and its layout file in folder.
inline void WriteMedium(const std::string& folder, const std::string& image, const std::string& layout) {
    std::ofstream(folder + "/medium.bin.layout") << layout;
    std::ofstream out(folder + "/medium.bin", std::ios::binary);
    std::string slot(2352, '\0');
    for (size_t at = 0; at < image.size(); at += 2048) {
        std::memcpy(slot.data(), image.data() + at, 2048);
        out.write(slot.data(), std::streamsize(slot.size()));
    }
}

} // namespace twosessiondisc
