// The volume of a disc image file as the kernel should read it, produced by
// the program's own readers: the whole logical contents of a compressed,
// encrypted or segmented image byte for byte, or the 2048-byte user data of
// an image of other sectors (2056, 2352, after a pregap). Owns the open file
// and its reader; once served it is read from the serving thread only.
#pragma once

#include "diskarbitration/DAImageSource.h"
#include "src/disc/images/tDiscImageDescription.h"

#include <memory>
#include <vector>

class CBigFile;
class CReader;

class CServedImageSource : public DAImageSource {
public:
    // file is open for reading; the source owns it.
    CServedImageSource(std::unique_ptr<CBigFile> file, const tDiscImageDescription& description);
    ~CServedImageSource() override;

    // Whether the kernel needs this source for the file: anything but a
    // plain file of 2048-byte sectors without pregap.
    static bool IsNeededFor(CBigFile* file, const tDiscImageDescription& description);

    UInt64 Length() override { return fLength; }
    bool Read(UInt64 offset, size_t count, char* out) override;

private:
    bool ReadBlocks(UInt64 offset, size_t count, char* out);

    std::unique_ptr<CBigFile> fFile;
    std::unique_ptr<CReader> fReader;
    UInt64 fLength = 0;
    std::vector<char> fBlock;
};
