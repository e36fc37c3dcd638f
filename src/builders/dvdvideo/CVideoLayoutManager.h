// Places the files of a VIDEO_TS folder one after the other at the front of
// the file layout and counts the sectors placed, from the start of
// VIDEO_TS.IFO. The new order goes into the tree when the manager ends.
#pragma once

#include "base/MacTypes.h"

class CISOBuilder;
class CISODir;
class CISOLayout;

class CVideoLayoutManager {
public:
    // Resolves VIDEO_TS (its failure is raised) and makes its files
    // read-only and without resource forks.
    explicit CVideoLayoutManager(CISOBuilder* builder);
    ~CVideoLayoutManager();
    CVideoLayoutManager(const CVideoLayoutManager&) = delete;
    CVideoLayoutManager& operator=(const CVideoLayoutManager&) = delete;

    // Raises fnfErr for a file that is not in VIDEO_TS.
    void PositionNextVideoFile(const unsigned char* name);
    // Copies the information file over its backup; a missing one raises the
    // nil failure, different sizes the bad file set failure.
    void PatchBackupFile(const unsigned char* ifoName);
    // Pads to minimumTotal with 16 sectors when short of it, then places the
    // patched backup.
    void AddBackupFile(const unsigned char* ifoName, unsigned long minimumTotal);
    bool VideoFileExists(const unsigned char* name);
    void InsertPadding(long sectors);
    // The information file's bytes, now held in memory by its entry; the nil
    // failure when it cannot be read.
    Handle LoadFile(const unsigned char* name);

    unsigned long GetTotal() const { return fTotal; }
    UInt32 GetVideoTSDir() const { return fVideoTS; }

private:
    CISOBuilder* fBuilder;
    CISOLayout* fLayout;
    UInt32 fVideoTS = 0;
    long fNextIndex = 1;
    unsigned long fTotal = 0;
};
