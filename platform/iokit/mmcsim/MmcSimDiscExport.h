// Images of the emulated recorder's disc for the tools that read them: an
// ISO file holding the user data of the first data track, 2048 bytes a
// block, and a bin/cue pair with every track as raw 2352-byte sectors.
#pragma once

#include "iokit/mmcsim/MmcSimDisc.h"

#include <string>

class MmcSimDiscExport {
public:
    explicit MmcSimDiscExport(const MmcSimDisc& disc) : fDisc(disc) {}

    // False with a reason when the disc has no such track or a file fails.
    bool WriteISO(const std::string& path, std::string* error) const;
    // The cue sheet names the bin file by its name alone, so both belong in one folder.
    // A disc with CD-Text also gets its packs as "<cue name>.cdt", named by
    // the sheet.
    bool WriteBinCue(const std::string& binPath, const std::string& cuePath, std::string* error) const;
    // The sub-channel a raw write sent, every block's in order from the
    // start of the lead-in; false when the disc was not written raw.
    bool WriteSubchannel(const std::string& path, std::string* error) const;
    // The disc tattoo as a binary grey map (PGM): 3744 samples a row, one
    // row per radius from the inner one up, the inner radius in a comment;
    // false when the medium carries none.
    bool WriteTattoo(const std::string& path, std::string* error) const;

private:
    bool ReadBlock(const MmcSimTrack& track, UInt32 block, std::vector<UInt8>& written) const;
    std::string CueSheet(const std::string& binName, const std::string& textName) const;
    // Where a track's blocks in the bin file begin: its pregap when the
    // medium holds it.
    static UInt32 FileStart(const MmcSimTrack& track);

    const MmcSimDisc& fDisc;
};
