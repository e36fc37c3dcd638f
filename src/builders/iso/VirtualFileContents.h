// The source of a file whose bytes another part of the program makes at build
// time. The tree owns it once the file is added and deletes it with the entry.
#pragma once

class VirtualFileContents {
public:
    virtual ~VirtualFileContents() = default;
    virtual void Open() = 0;
    // Fills the buffer with the next count bytes.
    virtual void Read(void* buffer, long count) = 0;
    virtual void Close() = 0;
};
