/*
 * Sets a naming for one scope; its end sets kNamingMac, whatever applied before.
 */
#include "src/builders/udf/StUDFNameSwitcher.h"

#include "src/builders/iso/CISOBuilder.h"

StUDFNameSwitcher::StUDFNameSwitcher(CISOBuilder* builder, unsigned char naming) : fBuilder(builder) {
    fBuilder->SetNaming(naming);
}

StUDFNameSwitcher::~StUDFNameSwitcher() { fBuilder->SetNaming(CISOBuilder::kNamingMac); }
