// The volumes: the mounts of /proc/self/mountinfo, each with a negative 16-bit
// reference number given when it is first met and kept while the process runs.
// A mount that goes away keeps its number, so references to it fail with
// nsvErr rather than name another volume.
#pragma once

#include "files/volumes/FSVolume.h"

#include <mutex>
#include <string>
#include <vector>

struct FSStat;

class FSVolumeTable {
public:
    static FSVolumeTable& Shared();

    // Reads the mount table again.
    void Refresh();

    bool ByRefNum(SInt16 vRefNum, FSVolume& out);
    // As ByRefNum, for a volume that went away too.
    bool Former(SInt16 vRefNum, FSVolume& out);
    // Whether the mounted volume refNum is the file system that former stood
    // for, mounted again at its place: the same type, device (or UUID) and
    // folder of it, at the same mount point.
    bool MountedAgain(SInt16 former, SInt16 refNum);
    // The volume that holds an item, given its absolute path and its stat.
    bool ForItem(const std::string& path, const FSStat& st, FSVolume& out);
    // The index-th (from 1) listed volume, the system volume first.
    bool ByIndex(unsigned long index, FSVolume& out);
    // The volume of "/".
    SInt16 SystemVolume();

    // Counts a change made through this process (the classic write count).
    // namesChanged false: only a data fork's bytes changed, no folder's names.
    void NoteWrite(SInt16 vRefNum, bool namesChanged = true);
    UInt32 WriteCount(SInt16 vRefNum);

    // Testing aid: makes a volume look up names without regard to case.
    void SetCaseInsensitive(SInt16 vRefNum, bool caseInsensitive);

private:
    struct Entry;

    FSVolumeTable() = default;
    void RefreshLocked();
    Entry* FindLocked(SInt16 vRefNum);
    Entry* FindByMountLocked(UInt64 mountID, const std::string& path);
    Entry* FindByPrefixLocked(const std::string& path, dev_t dev);

    struct Entry {
        FSVolume volume;
        std::string root; // the folder of the file system mounted
        UInt32 writeCount = 0;
        int caseOverride = -1; // -1: none, else 0 or 1
        size_t order = 0;      // position in the last mount table read
    };

    std::mutex fMutex;
    std::vector<Entry> fEntries;
    SInt16 fNextRefNum = -100;
    bool fLoaded = false;
};
