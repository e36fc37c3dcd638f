/*
 * Fills the dispatch table by letting each command group set its own handlers. A later group
 * replaces an earlier handler for the same code, so the order of the calls matters.
 */
#include "iokit/mmcsim/MmcSimCommandTable.h"

MmcSimCommandTable::MmcSimCommandTable() {
    RegisterUnitCommands(*this);
    RegisterBlockCommands(*this);
    RegisterReadCDCommand(*this);
    RegisterSubChannelCommands(*this);
    RegisterModeCommands(*this);
    RegisterEventCommands(*this);
    RegisterConfigurationCommands(*this);
    RegisterTocCommands(*this);
    RegisterDiscInfoCommands(*this);
    RegisterPerformanceCommands(*this);
    RegisterWriteCommands(*this);
    RegisterDiscAtOnceCommands(*this);
    RegisterDVDCommands(*this);
}
