/*
 * Chooses a reader by probing the file itself and hands it back without calling its Open, which is
 * left to the caller.
 */
#include "src/media/readers/CMediaReader.h"

#include "src/media/readers/CMediaReaderRIFFFile.h"
#include "src/media/readers/CMediaReaderRegularFile.h"
#include "src/media/readers/CMediaReaderVOBFile.h"

CMediaReader* CMediaReader::CreateMediaReader(const TFSSpec& spec, bool sequential) {
    CMediaReader* reader = nullptr;
    // Probed before the VOB test and regardless of the sequential flag, so a CDXA file gets the
    // raw-sector reader either way.
    if (CMediaReaderRIFFFile::IsRIFFFile(spec))
        reader = new CMediaReaderRIFFFile(spec);
    else if (sequential && CMediaReaderVOBFile::IsVOBFile(spec))
        reader = new CMediaReaderVOBFile(spec);
    else
        reader = new CMediaReaderRegularFile(spec);
    reader->SetSequencialOnly(sequential);
    return reader;
}

bool CMediaReader::IsVCDFile(const TFSSpec&) { return false; }
