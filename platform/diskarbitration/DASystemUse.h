// What the running system itself needs of a whole disk, so that the program
// does not write over it block for block: its root file system, given files
// (a disc's source image), the running program and swap areas. And letting the
// kernel forget what it cached of a disk once the disk was written behind
// its back.
#pragma once

#include <string>
#include <vector>

enum class DASystemUse { kNone, kRoot, kProgram, kFile, kSwap };

// The first use found of the whole disk (short name, "sdb"); `file` tells
// which of the paths lies on it for kFile.
DASystemUse DiskSystemUse(const std::string& wholeDisk, const std::vector<std::string>& paths, std::string* file);

// The whole disk that holds the file system of a path; empty when it lies on
// no block device (tmpfs, overlay).
std::string DiskHoldingPath(const std::string& path);

// Drops the kernel's cached blocks of the disk and has it read the
// partition table again; quietly does nothing without the rights to.
void DiskForgetCachedBlocks(const std::string& wholeDisk);
