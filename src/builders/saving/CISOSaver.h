// The channel through which an ISO builder saves its tree and reads it back:
// the bytes of the saved stream, and the mapping of the volume references the
// tree used when it was saved to the volumes that hold those items now.
#pragma once

#include "base/MacTypes.h"

class CISOSaver {
public:
    // The volume that stands now for one the stream names; 1000 marks a
    // volume that is not there.
    static constexpr short kOfflineVolume = 1000;

    virtual ~CISOSaver();
    // The base maps every volume to itself.
    virtual short MapVRefNum(short saved);
    // Folder ids stand for their folders only while the program runs: a
    // saver that keeps the tree for later keeps a reference to each folder
    // the tree's items come from (told of each as the tree is saved), and
    // gives the id that folder has now when the tree is read back. The base
    // keeps none and maps every id to itself, as does a saver for a folder
    // it cannot find again.
    virtual void NoteSourceFolder(short vRefNum, UInt32 dirID);
    virtual UInt32 MapDirID(short savedVRefNum, UInt32 saved);
    // The base reads and writes nothing. Readers raise when the stream ends
    // before count bytes.
    virtual void ReadData(void* data, long count);
    virtual void WriteData(void* data, long count);
};
