// The disc factory: the one place that maps a disc type code to its class;
// and the adding of audio tracks to a disc, from sound files, audio disc
// images and dragged regions.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/TDriver.h"

#include <vector>

class CAddAudioTrackResult;
class CArray;
class CCDDATrack;
class CDataHFSVolume;
class CDataRawDisk;
class CDataISO9660;
class CDisc;
class CISOBuilder;
class CProgressIndicator;
class CTrack;
class TFSSpec;

class UDisc {
public:
    // A new disc of the class the code names, owned by the caller; null for a
    // code that names no disc type. A known disc type whose class this program
    // does not have yet is refused with -50.
    static CDisc* NewDisc(short code);
    // Whether NewDisc makes a disc for the code.
    static bool DiscTypeSupported(short code);

    // ---- audio tracks. index is the 1-based place of the first new track;
    // 32000 appends. A disc takes at most 99 tracks.

    // Replaces each audio CD volume by its tracks and each folder (when
    // asked) by what it holds, each folder once; true when the list was one
    // audio CD.
    static bool ExpandAudioFSSpecList(std::vector<TFSSpec>& items, bool expandFolders);
    // The first new track, or null; a refusal is recorded in result, or
    // reported when there is none.
    static CCDDATrack* AddAudioTrack(CDisc* disc, const TFSSpec& file, long index, long* added,
                                     CAddAudioTrackResult* result);
    // A region dragged from a sound editor, size bytes long.
    static CCDDATrack* AddGyreDragFlavor(CDisc* disc, const UInt8* flavor, long size, long index);
    // A region of an audio CD dragged from a CD player, size bytes long,
    // and a whole track of a CD in a drive; null after a failure, which is
    // shown unless it is the silent one.
    static CCDDATrack* AddVerisaDragFlavor(CDisc* disc, const UInt8* flavor, long size, long index);
    static CCDDATrack* AddDigitalAudioTrack(CDisc* disc, unsigned long discID, short trackNumber, long index);
    static void ConsolidateAudioPauses(CDisc* disc);
    static bool TrackDataIsOnAudioCD(CTrack* track);
    static bool DiscReferencesAudioCD(CDisc* disc, unsigned long discID);
    static void UpdateTrackTitles(CDisc* disc);

    // ---- what a disc holds. With mustExist a null disc raises 'nilP' and a
    // missing object -50; without it both answer null.

    // The ISO 9660 data of an ISO 9660 disc's data track.
    static CDataISO9660* GetISOData(CDisc* disc, bool mustExist);
    // The Mac volume content of an HFS disc, or the Mac part of a hybrid or
    // CD Extra disc's hybrid content; always insists.
    static CDataHFSVolume* GetHFSVolumeData(CDisc* disc);
    // That data's builder, else the builder of a files-and-folders content.
    static CISOBuilder* GetISOBuilder(CDisc* disc, bool mustExist);
    // The raw-disk content of a device copy's data track; always insists.
    static CDataRawDisk* GetSCSIData(CDisc* disc);
    // The source drive of a device copy; empty for any other disc.
    static TDriver GetDriver(CDisc* disc);
    // An audio CD's name, else the volume name of its ISO builder.
    static TCFString GetDiscNameForDisplay(CDisc* disc);

    // ---- audio disc images: a Sound Designer II file with the program's
    // disc record, or a bin image with its cue sheet.
    static bool IsAudioDiscImage(const TFSSpec& file, OSType* type);
    static CCDDATrack* AddAudioDiscImageTracks(CDisc* disc, const TFSSpec& file, long index, long* added);
    static CCDDATrack* AppendAudioRegion(CDisc* disc, const TFSSpec& file, long regionID, long index,
                                         bool fromImage);

    // ---- movie sound: tracks whose content decodes a movie's sound as the
    // disc is written, with no backing store yet.
    static bool NeedsToConvertQTAudioTracks(CDisc* disc);
    // Each such track gets an AIFF content of the same length in its place;
    // -34 before anything is converted when the disk-cache volume lacks the
    // room. True when there was any.
    static bool ConvertQTAudioTracks(CDisc* disc, CProgressIndicator* indicator);

    // ---- pre-caching: tracks read from a CD in the recorder itself go to
    // files on the disk-cache volume before the write, and are read from
    // there. At most 99 track numbers are listed.
    static bool ReferencesOfflineDiscs(CDisc* disc);
    // Each identifier once; nothing unless some track is offline.
    static void GetOfflineDiscs(CDisc* disc, CArray& ids);
    static short GetTracksToPreCache(CDisc* disc, short* tracks);
    static void PreCache(CTrack* track, CProgressIndicator* indicator);
    // With its own progress dialog; -34 before any file is made when the
    // disk-cache volume lacks the room. True when there was anything.
    static bool PreCache(CDisc* disc);
    static bool DiscIsPreCached(CDisc* disc);

private:
    static bool IsKnownDiscType(short code);
};
