// The registry of the running program: the drives udev reports and the
// emulated recorders of the settings file.
#pragma once

#include "iokit/IORegistry.h"

#include <memory>

std::shared_ptr<IORegistrySource> MakeSystemRegistrySource();
