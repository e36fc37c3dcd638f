// The cue sheet written beside an audio disc image. The image's resource fork
// holds its tracks, which tools that read cue sheets do not look at; the
// sheet says the same in their terms: one FILE of big-endian samples, each
// track's index points, flags and ISRC, and the disc's catalogue number.
#pragma once

#include "src/foundation/files/TFSSpec.h"

#include <string>

class CAudioImageCueSheet {
public:
    // Reads the image's regions, markers and track records.
    explicit CAudioImageCueSheet(const TFSSpec& image);

    // The sheet's text; empty when the image records no tracks.
    const std::string& GetText() const { return fText; }
    // The image's name with ".cue" for its suffix, in the image's folder.
    static TFSSpec CueSpecFor(const TFSSpec& image);
    // Writes the text there, replacing an older sheet; nothing without tracks.
    void WriteBeside();

private:
    void Compose();

    TFSSpec fImage;
    std::string fText;
};
