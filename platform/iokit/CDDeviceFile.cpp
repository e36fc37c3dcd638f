/*
 * Serves CD commands and block reads on descriptors that stand either for a system device node or
 * for an emulated drive's medium. DKOpen pairs a descriptor with a command channel and files both
 * in one table; the CD controls look the descriptor up there, build a SCSI command and send it
 * through Run, which turns failures into errno and -1. Plain reads and seeks go straight to the
 * system for a real node, but for an emulated medium they become READ(10) commands at a position
 * kept in the entry. An emulated medium has to be registered before it is opened, and DKClose must
 * end each descriptor so that its entry goes too.
 */
#include "iokit/CDDeviceFile.h"

#include "base/Endian.h"
#include "iokit/SgDevice.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

constexpr UInt32 kBlockSize = 2048;
constexpr UInt32 kSubChannelSize = 96;

// An open device file: its channel for commands, and for an emulated
// medium, the position plain reads continue from.
struct OpenFile {
    std::unique_ptr<SCSIChannel> channel;
    bool emulated = false;
    off_t position = 0;
};

// The mutex guards the two maps, not the contents of an OpenFile. Emulated drives are held weakly,
// so a registration does not keep a drive alive.
struct Table {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<SCSIDeviceBackend>> emulated;
    std::map<int, std::shared_ptr<OpenFile>> files;
};

Table& TheTable() {
    static Table table;
    return table;
}

// Hands out shared ownership, so the lock is held just for the lookup and a DKClose during a
// command cannot destroy the channel in use. Null means DKOpen did not file this descriptor.
std::shared_ptr<OpenFile> Find(int fd) {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.files.find(fd);
    return it == table.files.end() ? nullptr : it->second;
}

// "/dev/sr0" gives "sr0"; a path outside /dev/ or in a folder below it gives an empty name, which
// callers take as no device.
std::string ShortName(std::string path) {
    if (path.rfind("/dev/", 0) != 0) return {};
    std::string name = path.substr(5);
    if (name.find('/') != std::string::npos) return {};
    return name;
}

int Fail(int error) {
    errno = error;
    return -1;
}

// Runs a command that reads into buffer; the bytes that came, or -1.
long Run(OpenFile& file, const UInt8* cdb, UInt8 cdbLength, void* buffer, UInt32 length) {
    SCSICommand command;
    std::memcpy(command.cdb, cdb, cdbLength);
    command.cdbLength = cdbLength;
    command.direction = length ? kSCSIDataTransfer_FromTargetToInitiator : kSCSIDataTransfer_NoDataTransfer;
    command.buffer = buffer;
    command.length = length;
    command.timeoutMs = 60000;
    SCSIResult result;
    if (file.channel->Execute(command, result) != kIOReturnSuccess) return Fail(EIO);
    if (result.taskStatus != kSCSITaskStatus_GOOD) return Fail(EIO);
    // Capped at length, so callers may use the count as a bound within their buffer.
    return long(std::min<UInt64>(result.realizedCount, length));
}

// The READ CD fields for a sector area; false for an area no drive reads.
bool CDReadFields(UInt8 area, UInt8& flags, UInt8& subchannel, UInt32& sectorSize) {
    subchannel = area & kCDSectorAreaSubChannel ? 1 : 0;
    flags = area & ~kCDSectorAreaSubChannel;
    switch (flags) {
    case kCDSectorAreaUser: sectorSize = 2048; break; // 2336 for mode 2, set by the caller
    case kCDSectorAreaUser | kCDSectorAreaSubHeader: sectorSize = 2056; break;
    // The four area bits (0xF0) and 0x08 together: the whole raw sector.
    case 0xF8: sectorSize = 2352; break;
    default: return false;
    }
    // Sub-channel data is accepted only behind whole sectors, which makes 2352 + 96 = 2448 bytes
    // each.
    if (subchannel && flags != 0xF8) return false;
    if (subchannel) sectorSize += kSubChannelSize;
    return true;
}

} // namespace

// Registering a name again replaces the drive it stood for.
void DKRegisterEmulatedMedium(const std::string& name, std::weak_ptr<SCSIDeviceBackend> backend) {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.emulated[name] = std::move(backend);
}

static std::atomic<int> gRefusedOpens{0};

void DKTestingRefuseOpens(int error) {
    gRefusedOpens = error;
}

std::string DKNodePath(const char* path) {
    std::string name = ShortName(path ? path : "");
    if (name.empty()) return std::string();
    std::string node = "/dev/" + name;
    if (::access(node.c_str(), F_OK) != 0 && name[0] == 'r') node = "/dev/" + name.substr(1);
    return node;
}

int DKOpen(const char* path, int flags) {
    if (int refused = gRefusedOpens.load()) return Fail(refused);
    std::string name = ShortName(path ? path : "");
    if (name.empty()) return Fail(ENOENT);
    std::shared_ptr<SCSIDeviceBackend> backend;
    {
        Table& table = TheTable();
        std::lock_guard lock(table.mutex);
        auto it = table.emulated.find(name);
        // The exact name wins; otherwise "rmmcsim0" finds "mmcsim0".
        if (it == table.emulated.end() && name.size() > 1 && name[0] == 'r')
            it = table.emulated.find(name.substr(1));
        // If the drive is gone, lock gives null and the open goes on to the system node.
        if (it != table.emulated.end()) backend = it->second.lock();
    }
    auto file = std::make_shared<OpenFile>();
    int fd;
    if (backend) {
        // A descriptor of its own, so that it is unique among the process's.
        fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        if (backend->OpenChannel(false, file->channel) != kIOReturnSuccess) {
            ::close(fd);
            return Fail(EIO);
        }
        file->emulated = true;
    } else {
        std::string node = DKNodePath(path);
        // Only the access mode is taken from the caller's flags. O_NONBLOCK lets a CD drive open
        // without a disc in it.
        fd = ::open(node.c_str(), (flags & O_ACCMODE) | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return -1;
        SgDevice device(node);
        // Not fatal: without a channel, DKRead and DKSeek still work on the descriptor, and the CD
        // controls fail with ENOTTY.
        if (device.OpenChannel(false, file->channel) != kIOReturnSuccess) file->channel.reset();
    }
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.files[fd] = file;
    return fd;
}

int DKClose(int fd) {
    {
        Table& table = TheTable();
        std::lock_guard lock(table.mutex);
        // Erased before the close, because once closed the number can be reused by another
        // thread's DKOpen, whose new entry would then be lost.
        table.files.erase(fd);
    }
    return ::close(fd);
}

int DKIOCCDRead(int fd, dk_cd_read_t* request) {
    std::shared_ptr<OpenFile> file = Find(fd);
    if (!file || !file->channel) return Fail(file ? ENOTTY : EBADF);
    UInt8 flags, subchannel;
    UInt32 size;
    if (!request || !CDReadFields(request->sectorArea, flags, subchannel, size)) return Fail(EINVAL);
    // Must precede the checks below, as the sector size decides both the alignment and the first
    // sector. With 2352-byte sectors, offset 23520 and length 4704 mean sector 10, count 2.
    if (flags == kCDSectorAreaUser && request->sectorType == kCDSectorTypeMode2) size = 2336;
    if (request->offset % size || request->bufferLength % size || (request->bufferLength && !request->buffer))
        return Fail(EINVAL);
    UInt64 first = request->offset / size;
    UInt32 count = request->bufferLength / size;
    // READ CD has room for a 32-bit address and a 24-bit count.
    if (first > 0xFFFFFFFFu || count > 0xFFFFFF) return Fail(EINVAL);
    UInt8 cdb[12] = {0xBE, UInt8((request->sectorType & 7) << 2)};
    WriteBE32(cdb + 2, UInt32(first));
    cdb[6] = UInt8(count >> 16);
    cdb[7] = UInt8(count >> 8);
    cdb[8] = UInt8(count);
    cdb[9] = flags;
    cdb[10] = subchannel;
    long got = Run(*file, cdb, 12, request->buffer, request->bufferLength);
    if (got < 0) return -1;
    // The request has no field for a shorter count, so a partial transfer counts as a failure.
    if (UInt32(got) != request->bufferLength) return Fail(EIO);
    return 0;
}

int DKIOCCDReadTOC(int fd, dk_cd_read_toc_t* request) {
    std::shared_ptr<OpenFile> file = Find(fd);
    if (!file || !file->channel) return Fail(file ? ENOTTY : EBADF);
    if (!request || (request->bufferLength && !request->buffer)) return Fail(EINVAL);
    UInt8 cdb[10] = {0x43, UInt8(request->formatAsTime ? 2 : 0), UInt8(request->format & 0x0F)};
    cdb[6] = request->address;
    WriteBE16(cdb + 7, request->bufferLength);
    if (request->bufferLength) std::memset(request->buffer, 0, request->bufferLength);
    long got = Run(*file, cdb, 10, request->buffer, request->bufferLength);
    if (got < 0) return -1;
    // A reply whose length field claims more than came is cut to what came.
    if (got >= 2) {
        // The length field does not count its own two bytes. If 100 bytes came and the field says
        // 200, 202 is claimed and the field becomes 98.
        UInt32 claimed = UInt32(ReadBE16(static_cast<UInt8*>(request->buffer))) + 2;
        if (claimed > UInt32(got)) WriteBE16(static_cast<UInt8*>(request->buffer), UInt16(got - 2));
    }
    return 0;
}

namespace {

// READ SUB-CHANNEL of the given format into a 24-byte reply; false unless
// the drive says the item is valid.
bool ReadSubChannel(OpenFile& file, UInt8 format, UInt8 track, UInt8* reply) {
    UInt8 cdb[10] = {0x42, 0, 0x40, format, 0, 0, track};
    WriteBE16(cdb + 7, 24);
    std::memset(reply, 0, 24);
    long got = Run(file, cdb, 10, reply, 24);
    return got >= 24 && (reply[8] & 0x80);
}

} // namespace

int DKIOCCDReadISRC(int fd, dk_cd_read_isrc_t* request) {
    std::shared_ptr<OpenFile> file = Find(fd);
    if (!file || !file->channel) return Fail(file ? ENOTTY : EBADF);
    if (!request) return Fail(EINVAL);
    UInt8 reply[24];
    if (!ReadSubChannel(*file, 3, request->track, reply)) return Fail(EIO);
    // The 12 characters fill the array, so no terminating zero follows them.
    std::memcpy(request->isrc, reply + 9, sizeof request->isrc);
    return 0;
}

int DKIOCCDReadMCN(int fd, dk_cd_read_mcn_t* request) {
    std::shared_ptr<OpenFile> file = Find(fd);
    if (!file || !file->channel) return Fail(file ? ENOTTY : EBADF);
    if (!request) return Fail(EINVAL);
    UInt8 reply[24];
    if (!ReadSubChannel(*file, 2, 0, reply)) return Fail(EIO);
    std::memcpy(request->mcn, reply + 9, sizeof request->mcn);
    return 0;
}

// An emulated medium's descriptor is open on /dev/null, so its position is kept in the entry
// instead of the kernel.
off_t DKSeek(int fd, off_t offset) {
    std::shared_ptr<OpenFile> file = Find(fd);
    if (!file || !file->emulated) return ::lseek(fd, offset, SEEK_SET);
    if (offset < 0) return Fail(EINVAL);
    file->position = offset;
    return offset;
}

// An emulated medium reads whole 2048-byte blocks with READ(10).
ssize_t DKRead(int fd, void* buffer, size_t count) {
    std::shared_ptr<OpenFile> file = Find(fd);
    if (!file || !file->emulated) return ::read(fd, buffer, count);
    UInt8* out = static_cast<UInt8*>(buffer);
    size_t done = 0;
    std::vector<UInt8> block(kBlockSize);
    while (done < count) {
        UInt64 at = UInt64(file->position);
        // Position 5000 is block 2, skip 904: a read of 3000 bytes takes 1144 from there and 1856
        // from block 3.
        UInt32 lba = UInt32(at / kBlockSize), skip = UInt32(at % kBlockSize);
        UInt8 cdb[10] = {0x28};
        WriteBE32(cdb + 2, lba);
        WriteBE16(cdb + 7, 1);
        long got = Run(*file, cdb, 10, block.data(), kBlockSize);
        // Bytes already copied are reported first. With none, a failed command gives -1 and a
        // short block 0, like an end of file. The position has moved past copied bytes only, so
        // the next read tries this block again.
        if (got != long(kBlockSize)) return done ? ssize_t(done) : (got < 0 ? -1 : 0);
        size_t take = std::min<size_t>(kBlockSize - skip, count - done);
        std::memcpy(out + done, block.data() + skip, take);
        done += take;
        file->position += off_t(take);
    }
    return ssize_t(done);
}
