/*
 * Serves an emulated disk's commands straight from a backing file through one descriptor. Create
 * settles the block size first, then the capacity, then the length of the file, since each follows
 * from the one before. Handle picks the work by opcode and passes both READ(10) and WRITE(10) to
 * Transfer, which checks range and buffer before it touches the file.
 */
#include "iokit/mmcsim/MmcSimDisk.h"

#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<MmcSimDisk> MmcSimDisk::Create(const MmcSimConfig& config, std::string* error) {
    std::shared_ptr<MmcSimDisk> disk(new MmcSimDisk(config));
    if (!disk->AddFaultRules(config.faultRules, error)) return nullptr;
    disk->fBlockSize = config.blockSize ? config.blockSize : kDefaultBlockSize;
    disk->fFile = ::open(config.mediumPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct stat info;
    if (disk->fFile < 0 || ::fstat(disk->fFile, &info) != 0) {
        *error = config.mediumPath + ": " + std::strerror(errno);
        return nullptr;
    }
    // Without a set capacity only whole blocks count: a file of 1300 bytes with 512-byte blocks
    // gives 2, and its last 276 bytes are out of reach.
    disk->fBlocks = config.capacity ? config.capacity : UInt64(info.st_size) / disk->fBlockSize;
    if (disk->fBlocks == 0) {
        *error = "a disk without a capacity";
        return nullptr;
    }
    UInt64 bytes = disk->fBlocks * disk->fBlockSize;
    if (UInt64(info.st_size) < bytes && ::ftruncate(disk->fFile, off_t(bytes)) != 0) {
        *error = config.mediumPath + ": " + std::strerror(errno);
        return nullptr;
    }
    return disk;
}

// Also runs on Create's early returns, where the descriptor is still -1 if the open failed.
MmcSimDisk::~MmcSimDisk() {
    if (fFile >= 0) ::close(fFile);
}

bool MmcSimDisk::GetMediaSize(UInt64* blockCount, UInt32* blockSize) {
    *blockCount = fBlocks;
    *blockSize = fBlockSize;
    return true;
}

bool MmcSimDisk::Handle(MmcSimCommand& command) {
    switch (command.Opcode()) {
    case 0x25: { // READ CAPACITY(10): the last block and the block size
        UInt8 reply[8];
        // The last address, not the count: 2880 blocks answer 2879. Create refuses zero blocks, so
        // the subtraction cannot wrap.
        WriteBE32(reply, UInt32(std::min<UInt64>(fBlocks - 1, 0xFFFFFFFFu)));
        WriteBE32(reply + 4, fBlockSize);
        command.Reply(reply, sizeof reply, sizeof reply);
        return true;
    }
    case 0x28:
    case 0x2A:
        Transfer(command, command.Opcode() == 0x2A);
        return true;
    case 0x35: // SYNCHRONIZE CACHE
        ::fdatasync(fFile);
        return true;
    case 0x1B: // START STOP UNIT
    case 0x1E: // PREVENT ALLOW MEDIUM REMOVAL
        return true;
    default:
        return false;
    }
}

void MmcSimDisk::Transfer(MmcSimCommand& command, bool write) {
    UInt64 first = ReadBE32(command.CDB() + 2);
    UInt64 count = ReadBE16(command.CDB() + 7);
    // The sum is 64 bits wide and cannot overflow. On 100 blocks, first 98 with count 2 passes and
    // count 3 fails.
    if (first + count > fBlocks) {
        command.Fail(kSenseBlockOutOfRange);
        return;
    }
    UInt64 bytes = count * fBlockSize;
    if (command.BufferLength() < bytes || (write ? !command.DataOut() : !command.DataIn())) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    off_t offset = off_t(first * fBlockSize);
    ssize_t done = write ? ::pwrite(fFile, command.Sent(), bytes, offset)
                         : ::pread(fFile, command.DataInBuffer(), bytes, offset);
    // A short transfer fails just as an error of -1 does; a partial write stays in the file.
    if (done != ssize_t(bytes)) {
        command.Fail(write ? kSenseWriteError : kSenseUnrecoveredRead);
        return;
    }
    command.SetRealized(bytes);
}
