// The full table of contents (READ TOC format 2) a disc's medium carries as
// its "TOC" property, read from the drive with the same commands for a real
// drive and an emulated one.
#pragma once

#include "base/MacTypes.h"
#include "iokit/IORegistry.h"

#include <initializer_list>
#include <vector>

// Runs one command that reads from the drive into reply; the bytes that
// came, or -1.
long AskDrive(SCSIDeviceBackend& drive, std::initializer_list<UInt8> cdb, std::vector<UInt8>& reply);

// The reply as the drive gave it, header included; false when the drive
// does not answer (no disc, a DVD without one, a drive in use elsewhere).
bool ReadMediumTOC(SCSIDeviceBackend& drive, std::vector<UInt8>& toc);
