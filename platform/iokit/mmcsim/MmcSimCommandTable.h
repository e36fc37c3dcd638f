// The emulated recorder's command dispatch: one small handler per operation
// code. Each group of commands registers its handlers; later commands join
// by adding a group.
#pragma once

#include "base/MacTypes.h"

#include <array>

class MmcSimDrive;
class MmcSimCommand;

using MmcSimHandler = void (*)(MmcSimDrive& drive, MmcSimCommand& command);

class MmcSimCommandTable {
public:
    MmcSimCommandTable();
    void Set(UInt8 opcode, MmcSimHandler handler) { fHandlers[opcode] = handler; }
    // Null for a code the recorder does not know.
    MmcSimHandler Get(UInt8 opcode) const { return fHandlers[opcode]; }

private:
    std::array<MmcSimHandler, 256> fHandlers{};
};

// The groups: identification and unit control; block reads and writes and
// capacity; READ CD; mode pages; events; features; the table of contents; disc and
// track information; speeds and the write buffer; the end of tracks and
// sessions, and blanking.
void RegisterUnitCommands(MmcSimCommandTable& table);
void RegisterBlockCommands(MmcSimCommandTable& table);
void RegisterReadCDCommand(MmcSimCommandTable& table);
void RegisterSubChannelCommands(MmcSimCommandTable& table);
void RegisterModeCommands(MmcSimCommandTable& table);
void RegisterEventCommands(MmcSimCommandTable& table);
void RegisterConfigurationCommands(MmcSimCommandTable& table);
void RegisterTocCommands(MmcSimCommandTable& table);
void RegisterDiscInfoCommands(MmcSimCommandTable& table);
void RegisterPerformanceCommands(MmcSimCommandTable& table);
void RegisterWriteCommands(MmcSimCommandTable& table);
void RegisterDiscAtOnceCommands(MmcSimCommandTable& table);
// The DVD commands; registered last, as some of them pass CD media on to
// the handlers registered before.
void RegisterDVDCommands(MmcSimCommandTable& table);
// A WRITE(10) of a disc written at once; false when the page is not set for one.
bool MmcSimWriteAtOnce(MmcSimDrive& drive, MmcSimCommand& command);
// Records the disc written at once; false when none is being written.
bool MmcSimFinishAtOnce(MmcSimDrive& drive);
