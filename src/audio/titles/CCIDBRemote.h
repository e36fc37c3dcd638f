// The local title file "CD Info.cidb" in the preferences folder: one album
// record per disc, found through an index sorted by a 16-byte MD5 hash of
// the disc's track layout. Reads one disc's titles, writes them back, and
// creates the file when it is missing. A write builds the whole new file
// and exchanges it with the old one, so a failed write leaves the old file.
//
// The hash starts with kCIDBInitVector, a text of this program's own: no
// other program on this system shares the file.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

class CTOC;
class CTitles;

class CCIDBRemote {
public:
    static constexpr char kFileName[] = "CD Info.cidb";
    static constexpr char kCIDBInitVector[] = "Kavor CD titles index 1";
    static constexpr long kNewFileSize = 32;
    // The disc is not in the file, or the file cannot be read.
    static constexpr short kNotFoundErr = -12345;

    static short GetTitles(CTitles& titles);
    static short PutTitles(CTitles& titles);
    // hash: 16 bytes as four big-endian words; answers the disc id.
    static unsigned long GetDiscHashAndID(CTOC& toc, unsigned long hash[4]);
    // The file's path; the preferences folder is made when missing.
    static std::string GetRemotePath();

    struct tTrackEntry {
        UInt32 number;
        UInt8 minutes, seconds, frames, flags;
    };
    // Tracks, then the lead-out.
    struct tTrackList {
        long count = 0;
        tTrackEntry entries[101] = {};
    };
    static void CTOCToTrackList(CTOC& toc, tTrackList& list);
    static unsigned long CalculateDiscHashAndIDForTrackList(const tTrackList& list, UInt8 hash[16]);
    // A READ TOC full-TOC reply as a track list.
    static void CDTocToTrackList(const UInt8* raw, long length, tTrackList& list);

private:
    using Bytes = std::vector<UInt8>;
    static void DoRead(CTitles& titles);
    static void DoPut(CTitles& titles);
    static Bytes NewAlbum(CTitles& titles, short tracks);
    static void AddTrack(Bytes& album, CTitles& titles, short track);
    static OSErr WriteAlbum(Bytes& file, unsigned long id, const UInt8 hash[16], const Bytes& album);
    static bool ReadAlbum(const Bytes& file, const UInt8 hash[16], Bytes& album);
    static OSErr CheckContainer(const Bytes& file);
};
