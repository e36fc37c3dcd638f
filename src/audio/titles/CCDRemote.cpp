/*
 * Looks up an audio CD's titles in a resource file in the preferences folder. GetTitles opens the
 * file, and DoRead searches its index for the disc's identifier, which gives the resource ID
 * shared by the disc's other resources. Those lists then fill the CTitles object with the disc
 * title, track names, artists, genres and media identifiers. DoRead reports failure by throwing
 * LException, and GetTitles turns that into a status after closing the file.
 */
#include "src/audio/titles/CCDRemote.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/folders/Folders.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/audio/CTOC.h"
#include "src/audio/titles/CTitles.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/MSF.h"

#include <cstring>
#include <vector>

#include <sys/stat.h>


namespace {

constexpr short kIndexID = 128;
constexpr short kNotListedErr = -12345;
constexpr short kNoIndexErr = -192;

// A resource's bytes, copied so that every walk stays inside them.
bool Load(ResType type, short id, std::vector<UInt8>& bytes) {
    Handle h = Get1Resource(type, id);
    if (!h) return false;
    Size size = GetHandleSize(h);
    bytes.assign(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + size);
    ReleaseResource(h);
    return true;
}

// String index (from 0) of a list: a 16-bit count, then length-prefixed
// strings; empty when the list has no such item.
TCFString ListItem(const std::vector<UInt8>& list, long index) {
    if (list.size() < 2 || index < 0 || index >= ReadBE16(list.data())) return TCFString();
    size_t at = 2;
    // Strings vary in length, so the walk steps over every string before the wanted one: after a
    // first string of 3 bytes, item 1 starts at 2 + 1 + 3 = 6.
    for (long i = 0; i < index; ++i) {
        if (at >= list.size()) return TCFString();
        at += 1 + size_t(list[at]);
    }
    if (at >= list.size() || at + 1 + list[at] > list.size()) return TCFString();
    Str255 text;
    text[0] = list[at];
    std::memcpy(text + 1, &list[at + 1], list[at]);
    return TCFString(text);
}

long ListCount(const std::vector<UInt8>& list) { return list.size() >= 2 ? ReadBE16(list.data()) : 0; }

// Puts back the resource file that was current at construction, on every way out of the scope.
struct StRestoreResFile {
    short saved = CurResFile();
    ~StRestoreResFile() { UseResFile(saved); }
};

} // namespace

std::string CCDRemote::GetRemotePath() {
    short volume;
    long folder;
    if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &volume, &folder) != noErr) return {};
    TFSSpec spec(volume, (unsigned long)folder);
    const std::string path = spec.GetPosixPath();
    char name[256];
    TCFString(kNameList, 1).UTF8(sizeof name - 1, name);
    if (!name[0]) return {};
    return std::string(path) + "/" + name;
}

unsigned long CCDRemote::GetRemoteModDate() {
    std::string path = GetRemotePath();
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return 0;
    return static_cast<unsigned long>(info.st_mtime);
}

void CCDRemote::DoRead(CTitles& titles, short file) {
    // Get1Resource searches just the current resource file, so this must come before the first
    // Load.
    UseResFile(file);
    std::vector<UInt8> index;
    if (!Load('IndX', kIndexID, index)) LException::Throw(kNoIndexErr);
    long count = index.size() >= 4 ? ReadBE16(index.data() + 2) : 0;
    long id = -1;
    for (long i = 0; i < count && id < 0; ++i) {
        // Entries follow a 4-byte head, 6 bytes each: a 32-bit disc identifier, then a signed
        // 16-bit resource ID. Entry 2 starts at 16. A negative ID leaves id below zero, so the
        // search goes on as if nothing had matched.
        size_t at = 4 + 6 * size_t(i);
        if (at + 6 > index.size()) break;
        if (ReadBE32(&index[at]) == titles.GetDiscID()) id = SInt16(ReadBE16(&index[at + 4]));
    }
    if (id < 0) LException::Throw(kNotListedErr);

    std::vector<UInt8> names, program, list;
    // A missing 'STR#' is tolerated: names stays empty, and the empty strings that ListItem then
    // answers are skipped.
    Load('STR#', short(id), names);
    TCFString title = ListItem(names, 0);
    if (!title.IsEmpty()) titles.SetDiscTitle(title);
    if (!Load('ProG', short(id), program)) LException::Throw(resNotFound);
    long entries = program.size() >= 2 ? ReadBE16(program.data()) : 0;
    // Name 0 is the disc title, so program entry k goes with name k. The track number is the
    // second byte of the pair, in BCD: for k = 1 it is byte 3, and 0x12 there means track 12.
    for (long k = 1; k <= entries && 2 + 2 * size_t(k) <= program.size(); ++k) {
        TCFString name = ListItem(names, k);
        if (!name.IsEmpty()) titles.SetTrackTitle(short(BCD2Decimal(program[2 * size_t(k) + 1])), name);
    }
    if (Load('ART#', short(id), list))
        for (long i = 0; i < ListCount(list); ++i)
            titles.SetTrackArtist(short(i), ListItem(list, i));
    if (Load('GEN#', short(id), list))
        for (long i = 0; i < ListCount(list); ++i)
            titles.SetTrackGenreID(short(i), ListItem(list, i));
    if (Load('MED#', short(id), list)) {
        titles.SetCDDBMediaID(ListItem(list, 0));
        titles.SetCDDBMuiID(ListItem(list, 1));
    }
}

short CCDRemote::GetTitles(CTitles& titles) {
    std::string path = GetRemotePath();
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return 1;
    // Must be made before FSpOpenResFile, which makes the opened file current; its destructor runs
    // after CloseResFile.
    StRestoreResFile restore;
    TFSSpec spec(path.c_str());
    FSSpec fsspec = spec.GetFSSpec();
    short file = FSpOpenResFile(&fsspec, 1);
    if (file < 0) return 1;
    short status = 0;
    // Without this catch an exception would skip CloseResFile and leave the file open. The titles
    // may already be partly filled when it arrives.
    try {
        DoRead(titles, file);
    } catch (const LException& e) {
        status = short(e.GetErrorCode());
    }
    CloseResFile(file);
    return status;
}
