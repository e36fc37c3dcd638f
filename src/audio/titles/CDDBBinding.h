// The binding of the title-database client library: loaded on first use
// from the program's own folder by absolute path, each entry point looked up
// by name. The program calls the library only through the forwarding
// functions below, named like the library's entry points.
#pragma once

#include "base/MacTypes.h"
#include "kits/CDDBCarbonLib.h"

// 0 once every entry point is bound; else the loader's status, and the
// next call tries again.
OSErr CDDBMachInit();
// Forgets the binding, so that a test can load another library.
void CDDBMachResetForTesting();

#define CDDB_FORWARDER(name, params, args) CddbStatus name params;
CDDB_ENTRY_POINTS(CDDB_FORWARDER)
#undef CDDB_FORWARDER
