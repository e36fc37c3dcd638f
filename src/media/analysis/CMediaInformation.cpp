/*
 * Collects the records of a conversion while keeping running extremes of their times and sector
 * ends. Adding and replacing both go through CheckNewEntry first, and Append feeds the other
 * object's records through the same path with shifted sectors. The closing entry of the exported
 * table is made from these totals, not from the last record.
 */
#include "src/media/analysis/CMediaInformation.h"

#include <algorithm>
#include <new>

// The copy constructor is defaulted but this list is written out by hand: a new field must be
// added here too.
CMediaInformation& CMediaInformation::operator=(const CMediaInformation& o) {
    fVideo = o.fVideo;
    fAudio = o.fAudio;
    fMux = o.fMux;
    fLeastVideoTime = o.fLeastVideoTime;
    fLeastAudioTime = o.fLeastAudioTime;
    fLeastSCR = o.fLeastSCR;
    fGreatestVideoTime = o.fGreatestVideoTime;
    fGreatestAudioTime = o.fGreatestAudioTime;
    fGreatestSCR = o.fGreatestSCR;
    fSectorCount = o.fSectorCount;
    fRecords = o.fRecords;
    return *this;
}

void CMediaInformation::CheckNewEntry(const NV_PCK_Info& info) {
    fLeastVideoTime = std::min(fLeastVideoTime, info.videoStartTime);
    fGreatestVideoTime = std::max(fGreatestVideoTime, info.videoStartTime);
    fLeastAudioTime = std::min(fLeastAudioTime, info.audioStartTime);
    fGreatestAudioTime = std::max(fGreatestAudioTime, info.audioStartTime);
    fLeastSCR = std::min(fLeastSCR, info.scr);
    fGreatestSCR = std::max(fGreatestSCR, info.scr);
    // The furthest end counts, not the sum: a record at sector 120 with 10 sectors gives 130.
    fSectorCount = std::max<long>(fSectorCount, long(info.startSector) + info.sectorCount);
}

void CMediaInformation::AddMediaInformation(const NV_PCK_Info& info) {
    CheckNewEntry(info);
    if (info.sectorCount > 0) fRecords.push_back(info);
}

void CMediaInformation::Append(const CMediaInformation& other) {
    // Taken before the loop because added records raise fSectorCount; with 100 sectors here, the
    // other's record at 20 lands at 120. Time stamps are not shifted.
    long offset = fSectorCount;
    NV_PCK_Info info;
    for (long index = 1; index <= other.GetMediaInformationCount(); ++index) {
        if (!other.GetIndMediaInformation(index, info)) break;
        info.startSector += SInt32(offset);
        AddMediaInformation(info);
    }
}

bool CMediaInformation::GetIndMediaInformation(long index, NV_PCK_Info& info) const {
    if (index < 1 || index > GetMediaInformationCount()) return false;
    info = fRecords[size_t(index - 1)];
    return true;
}

bool CMediaInformation::SetIndMediaInformation(long index, const NV_PCK_Info& info) {
    if (index < 1 || index > GetMediaInformationCount()) return false;
    // The replaced record's values stay in the extremes.
    CheckNewEntry(info);
    fRecords[size_t(index - 1)] = info;
    return true;
}

NV_PCK_Info* CMediaInformation::CreateTableInMemory() const {
    auto* table = new (std::nothrow) NV_PCK_Info[fRecords.size() + 1]();
    if (!table) return nullptr;
    std::copy(fRecords.begin(), fRecords.end(), table);
    NV_PCK_Info& end = table[fRecords.size()];
    end.startSector = SInt32(fSectorCount);
    end.scr = fGreatestSCR;
    end.videoStartTime = fGreatestVideoTime;
    end.audioStartTime = fGreatestAudioTime;
    return table;
}
