// The MPEG reader behind previews: an elementary video stream read as it is,
// a program or system stream read as the payloads of its video packets
// (stream 0xE0) one at a time. It never starts within the last second.
#pragma once

#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CFileInfo;
class CMediaReader;

class CMPEGReader {
public:
    CMPEGReader(const TFSSpec& spec, CFileInfo* fileInfo);
    virtual ~CMPEGReader();
    // -50 for a file that is neither a multiplexed nor an elementary MPEG
    // video stream.
    virtual void Initialize();
    virtual SInt64 GetMaxPosition() const { return fMaxPosition; }
    virtual SInt64 GetLength() const { return fLength; }
    virtual void SetPosition(SInt64 position);
    // Bytes delivered, 0 at the end.
    virtual long Read(unsigned char* buffer, long length);

private:
    bool ReadByte(unsigned char& byte);
    long ReadVideoPacket(unsigned char* buffer, long length);

    std::unique_ptr<CMediaReader> fReader;
    CFileInfo* fFileInfo;
    SInt64 fMaxPosition = 0, fLength = 0, fPosition = 0;
    bool fProgramStream = false;
};
