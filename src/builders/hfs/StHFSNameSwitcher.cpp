/*
 * Sets the naming before each sort, leaving the tree in ISO order during the scope and HFS order
 * after it.
 */
#include "src/builders/hfs/StHFSNameSwitcher.h"

#include "src/builders/hfs/CHFSBuilder.h"

StHFSNameSwitcher::StHFSNameSwitcher(CHFSBuilder& builder) : fBuilder(builder) {
    fBuilder.SetNaming(CISOBuilder::kNamingJoliet);
    fBuilder.SortForISO();
}

StHFSNameSwitcher::~StHFSNameSwitcher() {
    fBuilder.SetNaming(CISOBuilder::kNamingMac);
    fBuilder.SortForHFS();
}
