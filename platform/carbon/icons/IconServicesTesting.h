// Testing aid of Icon Services: the data folders whose icon themes are
// searched, in place of the XDG ones. With none, every icon comes from the
// bundle, so pictures never depend on the machine. The program itself never
// calls it.
#pragma once

#include <string>
#include <vector>

void IconServicesTestingSetDataFolders(const std::vector<std::string>& folders);
// Back to the XDG data folders.
void IconServicesTestingUseXDGDataFolders();
