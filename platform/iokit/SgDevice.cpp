/*
 * Implements the SCSI backend for real drives with Linux's SG_IO ioctl. OpenChannel opens the
 * device node and gives the descriptor to an SgChannel, which closes it when destroyed. Execute
 * translates a SCSICommand into the kernel's header and the answer back into a SCSIResult.
 * Transport failures become return codes, while a drive's own complaint comes back as task status
 * and sense.
 */
#include "iokit/SgDevice.h"

#include "iokit/SenseFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <mutex>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A task without a timeout of its own may run as long as a drive needs to
// close a session or format a disc.
constexpr unsigned kDefaultTimeoutMs = 30u * 60u * 1000u;
constexpr unsigned short kHostTimedOut = 0x03;

int SgDirection(int direction) {
    switch (direction) {
    case kSCSIDataTransfer_FromTargetToInitiator:
        return SG_DXFER_FROM_DEV;
    case kSCSIDataTransfer_FromInitiatorToTarget:
        return SG_DXFER_TO_DEV;
    default:
        return SG_DXFER_NONE;
    }
}

class SgChannel : public SCSIChannel {
public:
    explicit SgChannel(int fd) : fFD(fd) {}
    ~SgChannel() override { ::close(fFD); }

    IOReturn Execute(const SCSICommand& command, SCSIResult& result) override {
        if (command.cdbLength == 0 || command.cdbLength > sizeof command.cdb) return kIOReturnBadArgument;
        // The kernel header holds the transfer length in 32 bits, so a larger one is refused
        // rather than cut.
        if (command.length > 0xFFFFFFFFu || (command.length > 0 && !command.buffer))
            return kIOReturnBadArgument;
        UInt8 cdb[16];
        std::memcpy(cdb, command.cdb, command.cdbLength);
        // Larger than the 18 bytes kept in the end, because descriptor sense can be longer before
        // it is converted.
        UInt8 sense[64] = {};
        sg_io_hdr_t header = {};
        header.interface_id = 'S';
        header.dxfer_direction = command.length ? SgDirection(command.direction) : SG_DXFER_NONE;
        header.cmd_len = command.cdbLength;
        header.mx_sb_len = sizeof sense;
        // Follows the direction, not the command's length: a command marked as having no data gets
        // length 0 and a null pointer even if a length was set.
        header.dxfer_len = header.dxfer_direction == SG_DXFER_NONE ? 0 : unsigned(command.length);
        header.dxferp = header.dxfer_len ? command.buffer : nullptr;
        header.cmdp = cdb;
        header.sbp = sense;
        header.timeout = command.timeoutMs ? command.timeoutMs : kDefaultTimeoutMs;
        int rc;
        {
            // Commands on the same channel run one after another; separate channels have separate
            // locks.
            std::lock_guard<std::mutex> hold(fLock);
            rc = ::ioctl(fFD, SG_IO, &header);
        }
        if (rc < 0) return IOReturnFromErrno(errno);
        // A host status means the command failed on the way to or from the drive, so it is checked
        // before the SCSI status is used. The result is not written in these cases.
        if (header.host_status == kHostTimedOut) return kIOReturnTimeout;
        if (header.host_status != 0) return kIOReturnIOError;
        result = SCSIResult();
        result.taskStatus = header.status;
        if (header.status == kSCSITaskStatus_CHECK_CONDITION || header.sb_len_wr > 0)
            SenseToFixedForm(sense, header.sb_len_wr, result.sense);
        result.realizedCount = SgRealizedCount(header.dxfer_len, header.resid);
        return kIOReturnSuccess;
    }

private:
    int fFD;
    std::mutex fLock;
};

} // namespace

UInt64 SgRealizedCount(UInt32 requested, int residual) {
    // The residual is what the drive left untransferred: a short reply
    // reports only what arrived.
    std::int64_t moved = std::int64_t(requested) - std::int64_t(residual);
    // With 2048 bytes requested and a residual of 2012, 36 arrived. The clamp keeps a negative
    // residual from exceeding the request and an oversized one from wrapping below zero.
    return UInt64(std::clamp<std::int64_t>(moved, 0, std::int64_t(requested)));
}

IOReturn SgDevice::OpenChannel(bool exclusive, std::unique_ptr<SCSIChannel>& channel) {
    // O_NONBLOCK lets the open succeed with no disc in the drive. O_EXCL on a block device makes
    // the kernel refuse a second exclusive opener.
    int flags = O_RDWR | O_NONBLOCK | O_CLOEXEC | (exclusive ? O_EXCL : 0);
    int fd = ::open(fPath.c_str(), flags);
    // Without write access a drive still answers the commands that only read.
    if (fd < 0 && (errno == EROFS || errno == EACCES) && !exclusive)
        fd = ::open(fPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return IOReturnFromErrno(errno);
    channel = std::make_unique<SgChannel>(fd);
    return kIOReturnSuccess;
}

bool SgDevice::GetMediaSize(UInt64* blockCount, UInt32* blockSize) {
    int fd = ::open(fPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int sectorSize = 0;
    unsigned long long bytes = 0;
    // The sector size must be positive because it divides the byte count: 681984000 bytes in
    // 2048-byte sectors give 333000 blocks. The outputs are written only when both queries
    // succeed.
    bool known =
        ::ioctl(fd, BLKSSZGET, &sectorSize) == 0 && ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 && sectorSize > 0;
    ::close(fd);
    if (!known) return false;
    *blockSize = UInt32(sectorSize);
    *blockCount = bytes / UInt64(sectorSize);
    return true;
}
