// Writing a whole buffer through as many write calls as the kernel needs.
#pragma once

#include "base/MacTypes.h"

#include <cstddef>

// Writes count bytes at the descriptor's position; written counts what went
// out, also on failure. A call that takes nothing would take nothing when asked
// again (the file system is stuck), so it ends the loop with ioErr.
OSErr FSWriteFully(int fd, const void* buffer, size_t count, size_t& written);

// The same at offset, leaving the descriptor's position alone.
OSErr FSWriteFullyAt(int fd, const void* buffer, size_t count, UInt64 offset, size_t& written);
