/*
 * Ties the descriptor's life to the block; -1 means none is held, since 0 is a valid descriptor.
 */
#include "files/forks/FSForkControlBlock.h"

#include <unistd.h>

FSForkControlBlock::~FSForkControlBlock() {
    if (fd >= 0) close(fd);
}
