/*
 * Takes its answer from CISODir's filter, so dialog and builder agree; the Finder info is ignored.
 */
#include "src/ui/datadisc/CISOBuilderPaneFilter.h"

#include "src/builders/iso/CISODir.h"
#include "src/foundation/files/TFSSpec.h"

bool CISOBuilderPaneFilter::Filter(const TFSSpec& spec) { return CISODir::Filter(spec); }

bool CISOBuilderPaneFilter::FileAccepted(const TFSSpec& spec, const FInfo&) { return !Filter(spec); }
