/*
 * Turns the emulated disc into ordinary files: an ISO image of the first data track, a bin/cue
 * pair with an optional CD-Text file, a copy of the raw sub-channel, and a picture of the disc
 * tattoo. The disc itself is only read. The ISO and bin writers fetch single blocks through
 * ReadBlock in the form the track was recorded in, then cut out the user data or build a full raw
 * sector. The cue sheet counts positions in the bin file, so CueSheet and WriteBinCue must agree,
 * through FileStart, on which blocks that file holds. Failures return false with a reason in the
 * error string, and files already begun are left in place.
 */
#include "iokit/mmcsim/MmcSimDiscExport.h"

#include "iokit/mmcsim/MmcSimDVD.h"
#include "iokit/mmcsim/MmcSimRawSector.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr UInt32 kUserDataSize = 2048;

// Takes a plain count of blocks, without the 150-block offset of disc addresses: 20150 becomes
// 04:28:50.
std::string Msf(UInt32 blocks) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", blocks / 4500, blocks / 75 % 60, blocks % 75);
    return text;
}

std::string Number(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

} // namespace

bool MmcSimDiscExport::ReadBlock(const MmcSimTrack& track, UInt32 block, std::vector<UInt8>& written) const {
    UInt32 size = fDisc.IsCD() ? MmcSimBlockSize(track.blockType) : kUserDataSize;
    // The buffer is a full raw sector whatever the track's block size, so the bytes after the
    // `size` that were read are zero.
    written.assign(kMmcSimRawSectorSize, 0);
    return fDisc.ReadBlocks(block, 1, size, written.data());
}

bool MmcSimDiscExport::WriteISO(const std::string& path, std::string* error) const {
    const MmcSimTrack* data = nullptr;
    // The first data track with any blocks is taken, whatever its session; later data tracks do
    // not go into the image.
    for (const MmcSimSession& session : fDisc.Sessions())
        for (const MmcSimTrack& track : session.tracks)
            if (!data && !track.audio && track.length) data = &track;
    if (!data) {
        *error = "the disc has no data track";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<UInt8> written;
    std::vector<UInt8> zeros(kUserDataSize, 0);
    // The run-out in the track's tail is not part of the length, so it stays out of the image.
    for (UInt32 block = data->start; block < data->start + data->length; ++block) {
        if (!ReadBlock(*data, block, written)) {
            *error = "cannot read the medium file";
            return false;
        }
        // DVD blocks are 2048 bytes of plain user data, so the track's own block type is set aside
        // for them.
        UInt8 blockType = fDisc.IsCD() ? data->blockType : UInt8(kMmcSimMode1);
        int at = MmcSimUserDataOffset(blockType, written.data());
        // A block without user data keeps its place as zeros.
        const UInt8* user = at < 0 ? zeros.data() : written.data() + at;
        out.write(reinterpret_cast<const char*>(user), kUserDataSize);
    }
    // A stream that failed to open or to write stays in its failed state, so this one check covers
    // the opening and every write.
    if (!out.flush()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// The first block of a track that goes into the bin file: the start of a recorded pregap, or else
// index 1. If the pregap were longer than the start address, the subtraction would wrap, so the
// start is used instead.
UInt32 MmcSimDiscExport::FileStart(const MmcSimTrack& track) {
    return track.pregap && track.start >= track.pregap ? track.start - track.pregap : track.start;
}

std::string MmcSimDiscExport::CueSheet(const std::string& binName, const std::string& textName) const {
    std::ostringstream cue;
    if (!fDisc.Catalog().empty()) cue << "CATALOG " << fDisc.Catalog() << "\n";
    if (!textName.empty()) cue << "CDTEXTFILE \"" << textName << "\"\n";
    cue << "FILE \"" << binName << "\" BINARY\n";
    UInt32 offset = 0;
    const MmcSimTrack* previous = nullptr;
    for (const MmcSimSession& session : fDisc.Sessions()) {
        if (fDisc.Sessions().size() > 1) cue << "REM SESSION " << Number(session.number) << "\n";
        for (const MmcSimTrack& track : session.tracks) {
            const char* kind = track.audio                       ? "AUDIO"
                               : track.blockType == kMmcSimMode1 ? "MODE1/2352"
                                                                 : "MODE2/2352";
            cue << "  TRACK " << Number(track.number) << ' ' << kind << "\n";
            // Only for audio, because in a data track bit 0 of the control means incremental
            // recording, not pre-emphasis.
            if (track.audio && (track.control & 0x03))
                cue << "    FLAGS" << (track.control & 0x02 ? " DCP" : "") << (track.control & 0x01 ? " PRE" : "")
                    << "\n";
            if (track.isrc.size() == 12) cue << "    ISRC " << track.isrc << "\n";
            UInt32 held = track.start - FileStart(track);
            // The pregap a drive writes by itself is not in the file, nor are
            // the run-out blocks after the previous track's data: both lie
            // between the file's sectors.
            const UInt32 fileEnd = previous ? previous->start + previous->length : 0;
            // With track 1 at 0 for 1000 blocks and track 2 starting at 1152, the gap is 152
            // blocks, written as PREGAP 00:02:02. The first track of a later session gets none, as
            // the lead-out and lead-in lie in between.
            if (!held && previous && previous->session == track.session && track.start > fileEnd)
                cue << "    PREGAP " << Msf(track.start - fileEnd) << "\n";
            // With 150 pregap blocks in the file and an offset of 10000, index 0 is at 02:13:25
            // and index 1 at 02:15:25.
            if (held) cue << "    INDEX 00 " << Msf(offset) << "\n";
            cue << "    INDEX 01 " << Msf(offset + held) << "\n";
            // Has to equal the number of sectors WriteBinCue writes for the track, or every later
            // index would point to the wrong place.
            offset += held + track.length;
            previous = &track;
        }
    }
    return cue.str();
}

bool MmcSimDiscExport::WriteBinCue(const std::string& binPath, const std::string& cuePath,
                                   std::string* error) const {
    if (!fDisc.IsCD() || fDisc.IsBlank()) {
        *error = "a bin/cue image needs a recorded CD";
        return false;
    }
    // The cue sheet names the file without its directory. With no slash in the path, rfind gives
    // npos, which plus 1 is 0, so the whole path is taken.
    std::string binName = binPath.substr(binPath.rfind('/') + 1);
    if (binName.find('"') != std::string::npos) {
        *error = "a cue sheet cannot name a file with a quotation mark";
        return false;
    }
    std::ofstream bin(binPath, std::ios::binary | std::ios::trunc);
    std::vector<UInt8> written;
    UInt8 raw[kMmcSimRawSectorSize];
    for (const MmcSimSession& session : fDisc.Sessions())
        for (const MmcSimTrack& track : session.tracks)
            for (UInt32 block = FileStart(track); block < track.start + track.length; ++block) {
                // Blocks recorded in a shorter form are built up to 2352 bytes here. The block
                // address goes along for that, so it must be the disc address and not the file
                // position.
                if (!ReadBlock(track, block, written) ||
                    !MmcSimMakeRawSector(track.blockType, written.data(), block, raw)) {
                    *error = "cannot make raw sectors of track " + std::to_string(track.number);
                    return false;
                }
                bin.write(reinterpret_cast<const char*>(raw), sizeof raw);
            }
    std::string textName;
    if (!fDisc.CDText().empty()) {
        std::string cueName = cuePath.substr(cuePath.rfind('/') + 1);
        // The text file goes beside the cue sheet under the same base name: disc.cue gives
        // disc.cdt.
        textName = cueName.substr(0, cueName.rfind('.')) + ".cdt";
        std::ofstream text(cuePath.substr(0, cuePath.rfind('/') + 1) + textName, std::ios::binary | std::ios::trunc);
        text.write(reinterpret_cast<const char*>(fDisc.CDText().data()), std::streamsize(fDisc.CDText().size()));
        if (!text.flush() || textName.find('"') != std::string::npos) {
            *error = "cannot write the CD-Text file " + textName;
            return false;
        }
    }
    std::ofstream cue(cuePath, std::ios::trunc);
    cue << CueSheet(binName, textName);
    if (!bin.flush() || !cue.flush()) {
        *error = "cannot write " + binPath + " or " + cuePath;
        return false;
    }
    return true;
}

bool MmcSimDiscExport::WriteSubchannel(const std::string& path, std::string* error) const {
    if (!fDisc.SubchannelBlockSize()) {
        *error = "the disc was not written raw";
        return false;
    }
    std::ifstream in(fDisc.SubchannelPath(), std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // A source that did not open shows in `in`. An empty one fails as well, because inserting no
    // characters sets the fail bit of `out`.
    if (!in || !out.flush()) {
        *error = "cannot copy the sub-channel to " + path;
        return false;
    }
    return true;
}

bool MmcSimDiscExport::WriteTattoo(const std::string& path, std::string* error) const {
    UInt32 inner = 0, outer = 0;
    std::vector<UInt8> rings;
    if (!fDisc.ReadTattoo(&inner, &outer, &rings)) {
        *error = "the medium carries no disc tattoo";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The picture is a binary PGM with one row for each step of radius from inner to outer and one
    // grey byte for each ring byte. The radii go into a comment line of the header, since the
    // format has no field for them.
    out << "P5\n# radii " << inner << " to " << outer << "\n" << kMmcSimTattooRingBytes << " " << (outer - inner)
        << "\n255\n";
    out.write(reinterpret_cast<const char*>(rings.data()), std::streamsize(rings.size()));
    if (!out.flush()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
