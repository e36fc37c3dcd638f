/*
 * Defines the one shared application code, which starts at zero.
 */
#include "src/recording/mmc/ApplicationCode.h"

UInt8 gApplicationCode = 0;
