// The shared result of one command of the network recording service: a
// counted object, deleted when its last pointer goes.
#pragma once

#include "src/foundation/core/CRack.h"

class CSizzlevoireCommandResult : public CRack {};
