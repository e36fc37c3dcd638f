#include "src/builders/StHFSNameSwitcher.h"

#include "src/builders/CHFSBuilder.h"

StHFSNameSwitcher::StHFSNameSwitcher(CHFSBuilder& builder) : fBuilder(builder) {
    fBuilder.SetNaming(CISOBuilder::kNamingJoliet);
    fBuilder.SortForISO();
}

StHFSNameSwitcher::~StHFSNameSwitcher() {
    fBuilder.SetNaming(CISOBuilder::kNamingMac);
    fBuilder.SortForHFS();
}
