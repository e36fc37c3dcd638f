#include "iokit/mmcsim/MmcSimCommandTable.h"

MmcSimCommandTable::MmcSimCommandTable() {
    RegisterUnitCommands(*this);
    RegisterBlockCommands(*this);
    RegisterModeCommands(*this);
    RegisterEventCommands(*this);
}
