// Navigation packs: the sector at the start of every VOBU with the
// presentation control and data search information, made from the records
// the multiplexer collected; and the clock conversions and pack tests that go
// with them.
#pragma once

#include "src/media/analysis/NV_PCK_Info.h"
#include "src/video/dvd/HLInfo.h"

class BitIO;
class CBigFile;

class UNavPack {
public:
    using Sink = void (*)(void* sector, unsigned long navPackSector, void* user);

    // count includes the end record (at least 2, else -50).
    static void GenerateNavPacks(long count, NV_PCK_Info* records, unsigned char pal, Sink sink, void* user,
                                 unsigned long firstCell, const HLInfo* highlight);
    static void FixNavPackInfos(long count, NV_PCK_Info* records, unsigned char pal, unsigned long firstCell);
    static void MergeNavPackInfo(NV_PCK_Info& into, const NV_PCK_Info& from);
    static unsigned long SystemClockToPTime(unsigned long ticks, unsigned char pal);
    static unsigned long PTimeToSystemClock(unsigned long ptime);
    // The pack header and the system header every pack and the first
    // sector of a VOBU begin with; the system header announces the four
    // streams a player buffers.
    static void PutPackHeader(BitIO& io, UInt64 scrBase, unsigned scrExtension);
    static void PutSystemHeader(BitIO& io, bool audio, bool video);
    static bool IsNavPack(const void* sector);
    static bool IsDVDPack(const void* sector);
    // The byte offset of the first navigation pack among the file's first
    // 2 MiB, or -1.
    static SInt64 FindFirstNavPack(CBigFile& file);

    static void WriteSRI(BitIO& io, long i, long count, const NV_PCK_Info* records);
    static void WriteHLI(BitIO& io, const NV_PCK_Info& record, const HLInfo& highlight);

private:
    static void SetFwdRef(unsigned long* words, long i, long count, const NV_PCK_Info* records);
    static void SetBwdRef(unsigned long* words, long i, const NV_PCK_Info* records);
};
