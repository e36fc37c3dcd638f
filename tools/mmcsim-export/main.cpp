// mmcsim-export SETTINGS OUT [--recorder N] [--whole]
// Writes the medium of recorder N (0 first) of an emulated-recorder settings
// file: OUT ending in ".cue" gets a bin/cue pair beside it with every track as
// raw sectors (and the CD-Text packs as a .cdt file the sheet names); OUT
// ending in ".sub" the sub-channel of a disc written raw; any other OUT an ISO file of the first data track, or with
// --whole the user data of every data block at its own address (2048 bytes a
// block, unrecorded blocks zero), so that each session's volume lies where
// its descriptors say; OUT ending in ".pgm" the disc tattoo printed on the
// medium as a grey picture, one row of 3744 samples per radius from the
// inner to the outer one, the bytes as the drive was sent them.
#include "iokit/mmcsim/MmcSimDiscExport.h"
#include "iokit/mmcsim/MmcSimRawSector.h"
#include "iokit/mmcsim/MmcSimSettings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Arguments {
    std::string settings;
    std::string out;
    std::size_t recorder = 0;
    bool whole = false;
};

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--whole")
            arguments.whole = true;
        else if (word == "--recorder" && i + 1 < argc)
            arguments.recorder = std::strtoul(argv[++i], nullptr, 10);
        else if (word.rfind("--", 0) == 0)
            return false;
        else
            positional.push_back(word);
    }
    if (positional.size() != 2) return false;
    arguments.settings = positional[0];
    arguments.out = positional[1];
    return true;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool WriteWholeDisc(const MmcSimDisc& disc, const std::string& path, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<UInt8> zeros(2048, 0), written(kMmcSimRawSectorSize);
    for (UInt32 block = 0; block < disc.RecordedEnd(); ++block) {
        const MmcSimTrack* track = disc.TrackAt(block);
        const UInt8* user = zeros.data();
        if (track && !track->audio && block >= track->start && block < track->start + track->length) {
            UInt8 blockType = disc.IsCD() ? track->blockType : UInt8(kMmcSimMode1);
            UInt32 size = disc.IsCD() ? MmcSimBlockSize(blockType) : 2048;
            if (!disc.ReadBlocks(block, 1, size, written.data())) {
                *error = "cannot read block " + std::to_string(block);
                return false;
            }
            int at = MmcSimUserDataOffset(blockType, written.data());
            if (at >= 0) user = written.data() + at;
        }
        out.write(reinterpret_cast<const char*>(user), 2048);
    }
    if (!out.flush()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: mmcsim-export SETTINGS OUT [--recorder N] [--whole]\n");
        return 2;
    }
    std::string error;
    std::vector<MmcSimConfig> configs;
    if (!MmcSimReadSettingsFile(arguments.settings, &configs, &error)) {
        std::fprintf(stderr, "mmcsim-export: %s: %s\n", arguments.settings.c_str(), error.c_str());
        return 1;
    }
    if (arguments.recorder >= configs.size()) {
        std::fprintf(stderr, "mmcsim-export: no recorder %zu in %s\n", arguments.recorder, arguments.settings.c_str());
        return 1;
    }
    const MmcSimConfig& config = configs[arguments.recorder];
    MmcSimDisc disc;
    if (!disc.Load(config.mediumPath, config.medium, config.capacity, &error)) {
        std::fprintf(stderr, "mmcsim-export: %s: %s\n", config.mediumPath.c_str(), error.c_str());
        return 1;
    }
    bool done;
    if (EndsWith(arguments.out, ".cue"))
        done = MmcSimDiscExport(disc).WriteBinCue(arguments.out.substr(0, arguments.out.size() - 4) + ".bin",
                                                  arguments.out, &error);
    else if (EndsWith(arguments.out, ".pgm"))
        done = MmcSimDiscExport(disc).WriteTattoo(arguments.out, &error);
    else if (EndsWith(arguments.out, ".sub"))
        done = MmcSimDiscExport(disc).WriteSubchannel(arguments.out, &error);
    else if (arguments.whole)
        done = WriteWholeDisc(disc, arguments.out, &error);
    else
        done = MmcSimDiscExport(disc).WriteISO(arguments.out, &error);
    if (!done) {
        std::fprintf(stderr, "mmcsim-export: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
