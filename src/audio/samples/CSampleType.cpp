/*
 * Supplies the bytes-per-sample table that GetSize indexes by type code.
 */
#include "src/audio/samples/CSampleType.h"

const SInt32 CSampleType::sSizes[8] = {0, 1, 2, 3, 4, 4, 4, 8};
