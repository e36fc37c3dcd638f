// Where the forks of a rebuilt volume's files lie on the disc: found in the
// rebuilt volume's catalog, not on the source's device.
#pragma once

#include "src/builders/hfs/CHFSResolver.h"

class CHFSOptimizer;

class CHFSOptimizerResolver : public CHFSResolver {
public:
    CHFSOptimizerResolver(CHFSOptimizer* optimizer, long firstSector, long sectors, long block0Sector);

    OSErr GetResForkInfo(long parentID, const unsigned char* name, long* sector, long* length) override;
    OSErr GetDataForkInfo(long parentID, const unsigned char* name, long* sector, Int64* length) override;

private:
    long SectorOf(long startBlock) const;

    CHFSOptimizer* fOptimizer;
};
