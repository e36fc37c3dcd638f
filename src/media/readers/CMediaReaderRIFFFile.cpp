/*
 * Presents the raw sectors of a RIFF CDXA file to the sector-based base class. One header check
 * serves both the type probe, which runs it on a temporary reader, and Open, which runs it on the
 * reader kept for the data. Open then sets the data start and sector count that RefillSectors and
 * the base rely on.
 */
#include "src/media/readers/CMediaReaderRIFFFile.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

CMediaReaderRIFFFile::CMediaReaderRIFFFile(const TFSSpec& spec) : CMediaReaderSectorized(spec), fFile(spec) {}

// An exception leaving a destructor would end the program, so a failing close is swallowed.
CMediaReaderRIFFFile::~CMediaReaderRIFFFile() {
    try {
        Close();
    } catch (...) {
    }
}

// Leaves the reader open in success and failure alike. On noErr, start is the mark behind the
// header, 44 after full reads of 12, 24 and 8 bytes, and length is the size the header claims, not
// yet checked against the file.
OSErr CMediaReaderRIFFFile::OpenRIFFFile(CMediaReaderRegularFile& reader, SInt64& start, SInt64& length) {
    reader.Open();
    const SInt64 fileLength = reader.GetLength().Value();
    if (UInt32(fileLength) <= 12 || fileLength < 44) return paramErr;
    unsigned char header[44];
    reader.SetMark(Int64(0));
    reader.ReadSome(header, 12);
    reader.ReadSome(header + 12, 24);
    reader.ReadSome(header + 36, 8);
    if (!(SInt32(ReadLE32(header + 4)) < SInt32(UInt32(fileLength)))) return paramErr;
    if (ReadBE32(header) != 'RIFF' || ReadBE32(header + 8) != 'CDXA' || ReadLE32(header + 16) != 16) return paramErr;
    start = reader.GetMark().Value();
    length = ReadLE32(header + 40);
    return noErr;
}

// A file that cannot be opened or read counts as not RIFF, so the factory can go on to its other
// readers.
bool CMediaReaderRIFFFile::IsRIFFFile(const TFSSpec& spec) {
    try {
        CMediaReaderRegularFile reader(spec);
        SInt64 start = 0, length = 0;
        return OpenRIFFFile(reader, start, length) == noErr;
    } catch (const LException&) {
        return false;
    }
}

void CMediaReaderRIFFFile::Open() {
    SInt64 start = 0, length = 0;
    const OSErr err = OpenRIFFFile(fFile, start, length);
    if (err) LException::Throw(err);
    fDataStart = start;
    // The division drops a partial sector at the end.
    fSectorCount = UInt32(length / kRawSize);
    // A header that promises more sectors than the file holds is cut to them.
    const SInt64 present = (fFile.GetLength().Value() - start) / kRawSize;
    // If the header promises 100 sectors and the file has room for 80, the count is 80; a negative
    // room gives 0.
    if (SInt64(fSectorCount) > present) fSectorCount = UInt32(present > 0 ? present : 0);
    // Forgets sectors buffered under an earlier open and starts again at position 0.
    fBufferCount = 0;
    fFirstSector = -1;
    fMark = 0;
}

void CMediaReaderRIFFFile::Close() { fFile.Close(); }

// Reads fBufferCount sectors, which must be set beforehand and fit fSectors. The offset is
// computed in 64 bits so that large files do not overflow it.
void CMediaReaderRIFFFile::RefillSectors(UInt32 sector) {
    fFile.Read(fSectors.data(), long(fBufferCount * kRawSize), Int64(fDataStart + SInt64(sector) * kRawSize));
}
