/*
 * Resolves forks of the rebuilt volume by asking the catalog the optimizer made, then turning the
 * fork's first allocation block into a disc sector. Both lookups report an error and then throw
 * through Fail, so a return means success. The optimizer is kept by pointer and asked again at
 * each lookup, so it must outlive the resolver.
 */
#include "src/builders/hfs/CHFSOptimizerResolver.h"

#include "src/builders/hfs/CCatalogFile.h"
#include "src/builders/hfs/CHFSOptimizer.h"
#include "src/foundation/core/Fail.h"

CHFSOptimizerResolver::CHFSOptimizerResolver(CHFSOptimizer* optimizer, long firstSector, long sectors,
                                             long block0Sector)
    : CHFSResolver(optimizer->GetVRefNum(), firstSector, sectors, block0Sector, optimizer->GetVolumeName()),
      fOptimizer(optimizer) {}

long CHFSOptimizerResolver::SectorOf(long startBlock) const {
    // The quotient is sectors per allocation block, so it is exact only for multiples of 2048:
    // with 4096-byte blocks and block 0 at sector 100, block 10 lies at 10 * 2 + 100 = 120.
    return startBlock * (fOptimizer->GetAllocationBlocksize() / 2048) + fBlock0Sector;
}

OSErr CHFSOptimizerResolver::GetResForkInfo(long parentID, const unsigned char* name, long* sector, long* length) {
    CCatalogFile* catalog = fOptimizer->GetCatalog();
    long start = 0;
    // With no catalog the error is -1, the value ReportForkErr words as an unknown place.
    OSErr err = catalog ? catalog->GetResForkInfo(parentID, name, &start, length) : OSErr(-1);
    if (err) {
        ReportForkErr(err, name);
        Fail(kSilentErr);
    }
    if (sector) *sector = SectorOf(start);
    return noErr;
}

OSErr CHFSOptimizerResolver::GetDataForkInfo(long parentID, const unsigned char* name, long* sector,
                                             Int64* length) {
    CCatalogFile* catalog = fOptimizer->GetCatalog();
    long start = 0;
    OSErr err = catalog ? catalog->GetDataForkInfo(parentID, name, &start, length) : OSErr(-1);
    if (err) {
        ReportForkErr(err, name);
        Fail(kSilentErr);
    }
    if (sector) *sector = SectorOf(start);
    return noErr;
}
