/*
 * Keeps an item's Finder information and resource fork in a partner file beside it, in the
 * AppleDouble format. Reading calls open the partner, have ReadLayout decode its table of entries
 * and read from the entry they need. Calls that write in place go through OpenForWriting, which
 * first brings the partner into a layout where the resource fork ends the file, so that the fork
 * can grow without moving other data. Whole partners are built in memory and put in place by
 * WriteAtomically. Nothing is remembered between calls.
 */
#include "files/forks/FSAppleDouble.h"

#include "base/Endian.h"
#include "files/FSPosixStatus.h"
#include "files/catalog/FSStat.h"
#include "files/FSWriteLoop.h"
#include "files/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// ReadLayout has a fixed buffer for the header and this many entries, and Parse refuses a file
// that claims more.
constexpr size_t kMaxEntries = 64;

// Closes the descriptor on each way out of a function. A status made from errno in a return
// statement is worked out before this runs, so close cannot disturb it.
struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) close(fd);
    }
};

bool AllZero(const UInt8* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i]) return false;
    return true;
}

// pread may give less than asked for, so it is repeated until count bytes are in. When the file
// ends sooner the answer is eofErr and the buffer is partly filled.
OSErr ReadExactly(int fd, UInt64 offset, size_t count, void* buffer) {
    auto* out = static_cast<UInt8*>(buffer);
    while (count > 0) {
        ssize_t n = pread(fd, out, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FSStatusFromErrno(errno);
        if (n == 0) return eofErr;
        out += n, offset += UInt64(n), count -= size_t(n);
    }
    return noErr;
}

OSErr WriteExactly(int fd, UInt64 offset, size_t count, const void* buffer) {
    size_t written = 0;
    return FSWriteFullyAt(fd, buffer, count, offset, written);
}

// A whole AppleDouble file from its entries, in the order given.
std::vector<UInt8> BuildEntries(const std::vector<std::pair<UInt32, std::vector<UInt8>>>& entries) {
    // The data starts after the table. With a 26-byte header, two 12-byte entries and 32 bytes of
    // Finder information, that information starts at 50 and the fork at 82.
    size_t offset = FSAppleDouble::kHeaderSize + FSAppleDouble::kEntrySize * entries.size();
    std::vector<UInt8> file(offset, 0);
    WriteBE32(&file[0], FSAppleDouble::kMagic);
    WriteBE32(&file[4], FSAppleDouble::kVersion);
    WriteBE16(&file[24], UInt16(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        // d points into file and is invalid once the insert below makes the vector grow, so the
        // entry is filled in before that.
        UInt8* d = &file[FSAppleDouble::kHeaderSize + FSAppleDouble::kEntrySize * i];
        WriteBE32(d, entries[i].first);
        // The present size is the offset of this entry's data, because the data is appended right
        // after.
        WriteBE32(d + 4, UInt32(file.size()));
        WriteBE32(d + 8, UInt32(entries[i].second.size()));
        file.insert(file.end(), entries[i].second.begin(), entries[i].second.end());
    }
    return file;
}

// The mode of a new partner: that of the item, without execute bits.
mode_t PartnerMode(const std::string& itemPath) {
    FSStat st;
    if (FSStat::Of(itemPath, true, st) != 0) return 0644;
    // An item of mode 0755 gets a partner of mode 0644.
    return mode_t(st.mode & 0666);
}

std::string ItemPathOfPartner(const std::string& partnerPath) {
    size_t slash = partnerPath.rfind('/');
    // Three characters are skipped, the slash and "._": "/a/._b" gives "/a/b". Without a slash,
    // npos + 1 wraps to 0 and npos + 3 to 2, so "._b" gives "b".
    return partnerPath.substr(0, slash + 1) + partnerPath.substr(slash + 3);
}

// The partner is not there, or is something that is never read as one. An
// item whose name is within two bytes of the longest one the file system
// takes cannot have a partner at all: "._" makes the name too long.
bool NoPartner(int err) {
    // ELOOP is what open with O_NOFOLLOW answers for a link.
    return err == ENOENT || err == ELOOP || err == ENAMETOOLONG;
}

// Whether the file system takes the partner's name at all.
bool RoomForPartner(const std::string& partnerPath) {
    struct stat st;
    // A missing partner counts as room, since the file system accepted the name in looking for it.
    return lstat(partnerPath.c_str(), &st) == 0 || errno != ENAMETOOLONG;
}

} // namespace

// The first entry with the id wins. The pointer leads into entries and is good only until that
// vector changes.
const FSAppleDouble::Entry* FSAppleDouble::Layout::Find(UInt32 id) const {
    for (const Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

std::string FSAppleDouble::PartnerPath(const std::string& itemPath) {
    size_t slash = itemPath.rfind('/');
    if (slash == std::string::npos) return "._" + itemPath;
    return itemPath.substr(0, slash + 1) + "._" + itemPath.substr(slash + 1);
}

bool FSAppleDouble::IsPartnerName(const std::string& name) {
    return name.size() > 2 && name[0] == '.' && name[1] == '_';
}

// bytes holds the first count bytes of the file, which must cover the whole table; the entries'
// data may lie beyond them and is checked against fileSize instead. When the answer is false,
// entries may hold those read before the bad one.
bool FSAppleDouble::Parse(const UInt8* bytes, size_t count, UInt64 fileSize, std::vector<Entry>& entries) {
    entries.clear();
    if (count < kHeaderSize || ReadBE32(bytes) != kMagic) return false;
    UInt32 version = ReadBE32(bytes + 4);
    if (version != kVersion && version != 0x00010000) return false;
    size_t n = ReadBE16(bytes + 24);
    if (n > kMaxEntries || count < kHeaderSize + kEntrySize * n) return false;
    for (size_t i = 0; i < n; ++i) {
        const UInt8* d = bytes + kHeaderSize + kEntrySize * i;
        Entry e{ReadBE32(d), ReadBE32(d + 4), ReadBE32(d + 8)};
        // The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFFF and a length of 2 would
        // wrap to 1 and pass.
        if (UInt64(e.offset) + e.length > fileSize) return false;
        entries.push_back(e);
    }
    return true;
}

std::vector<UInt8> FSAppleDouble::Build(const UInt8 finderInfo[kFinderInfoSize],
                                        const std::vector<UInt8>& fork) {
    return BuildEntries({{kFinderInfoID, std::vector<UInt8>(finderInfo, finderInfo + kFinderInfoSize)},
                         {kResourceForkID, fork}});
}

OSErr FSAppleDouble::ReadLayout(int fd, Layout& layout) {
    FSStat st;
    if (int err = FSStat::OfFd(fd, st)) return FSStatusFromErrno(err);
    layout.fileSize = st.size;
    UInt8 header[kHeaderSize + kEntrySize * kMaxEntries];
    size_t count = size_t(std::min<UInt64>(sizeof header, st.size));
    if (OSErr err = ReadExactly(fd, 0, count, header)) return err;
    return Parse(header, count, st.size, layout.entries) ? noErr : ioErr;
}

OSErr FSAppleDouble::WriteAtomically(const std::string& path, const std::vector<UInt8>& bytes) {
    size_t slash = path.rfind('/');
    // The new file is made in the partner's own folder because rename works only within one file
    // system. A reader finds either the old partner or the complete new one.
    std::string temp = path.substr(0, slash + 1) + ".kavor-ad-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FSStatusFromErrno(errno);
    Closer closer{fd};
    OSErr err = WriteExactly(fd, 0, bytes.size(), bytes.data());
    // mkostemp makes the file with mode 0600, which would shut out others who may read the item.
    if (!err && fchmod(fd, PartnerMode(ItemPathOfPartner(path))) != 0) err = FSStatusFromErrno(errno);
    // The data must reach the disk before the name leads to it; otherwise a crash could leave a
    // partner with its contents missing.
    if (!err && fdatasync(fd) != 0) err = FSStatusFromErrno(errno);
    if (!err && rename(temp.c_str(), path.c_str()) != 0) err = FSStatusFromErrno(errno);
    if (err) unlink(temp.c_str());
    return err;
}

// Writes the partner anew with the resource fork moved to the end and the other entries in their
// old order: fork, Finder information, comment becomes Finder information, comment, fork. A
// missing fork is added empty. fd stays open and is the caller's to close.
OSErr FSAppleDouble::Rewrite(const std::string& partnerPath, int fd, const Layout& layout) {
    std::vector<std::pair<UInt32, std::vector<UInt8>>> entries;
    std::vector<UInt8> fork;
    bool hasFinderInfo = false;
    for (const Entry& e : layout.entries) {
        std::vector<UInt8> data(e.length);
        if (OSErr err = ReadExactly(fd, e.offset, e.length, data.data())) return err;
        if (e.id == kResourceForkID) {
            fork = std::move(data);
            continue;
        }
        if (e.id == kFinderInfoID) {
            hasFinderInfo = true;
            // A short entry is filled up with zeros so that WriteFinderInfo can later overwrite
            // the full size in place.
            if (data.size() < kFinderInfoSize) data.resize(kFinderInfoSize, 0);
        }
        entries.emplace_back(e.id, std::move(data));
    }
    if (!hasFinderInfo)
        entries.insert(entries.begin(), {kFinderInfoID, std::vector<UInt8>(kFinderInfoSize, 0)});
    entries.emplace_back(kResourceForkID, std::move(fork));
    return WriteAtomically(partnerPath, BuildEntries(entries));
}

// Opens the partner read-write in the layout written here, making it first
// when there is none.
OSErr FSAppleDouble::OpenForWriting(const std::string& itemPath, int& fd, Layout& layout) {
    std::string partner = PartnerPath(itemPath);
    // A missing or differently laid out partner is made or rewritten in one round and opened in
    // the next; the limit ends the loop if the file keeps changing. On success fd is open and the
    // caller's to close; on failure nothing stays open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = open(partner.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENAMETOOLONG) return errFSNameTooLong;
        if (fd < 0 && errno == ENOENT) {
            UInt8 zeros[kFinderInfoSize] = {};
            if (OSErr err = WriteAtomically(partner, Build(zeros, {}))) return err;
            continue;
        }
        if (fd < 0) return FSStatusFromErrno(errno);
        if (OSErr err = ReadLayout(fd, layout)) {
            close(fd);
            return err;
        }
        const Entry* info = layout.Find(kFinderInfoID);
        const Entry* fork = layout.Find(kResourceForkID);
        // The fork must be last in the table, where the writers look for its entry, and its data
        // must end the file: an offset of 82 and a length of 100 need a file of 182 bytes.
        bool ready = info && info->length >= kFinderInfoSize && fork && &layout.entries.back() == fork &&
                     UInt64(fork->offset) + fork->length == layout.fileSize;
        if (ready) return noErr;
        OSErr err = Rewrite(partner, fd, layout);
        // fd still leads to the file that was replaced, so the partner has to be opened again by
        // name.
        close(fd);
        if (err) return err;
    }
    return ioErr;
}

OSErr FSAppleDouble::ReadFinderInfo(const std::string& itemPath, UInt8 finderInfo[kFinderInfoSize]) {
    // Zeros go in first, so a missing partner, a missing entry or one shorter than the full size
    // needs no further care.
    std::memset(finderInfo, 0, kFinderInfoSize);
    int fd = open(PartnerPath(itemPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return NoPartner(errno) ? noErr : FSStatusFromErrno(errno);
    Closer closer{fd};
    Layout layout;
    // A partner whose layout cannot be read counts as none.
    if (ReadLayout(fd, layout) != noErr) return noErr;
    const Entry* info = layout.Find(kFinderInfoID);
    if (!info) return noErr;
    return ReadExactly(fd, info->offset, std::min<size_t>(info->length, kFinderInfoSize), finderInfo);
}

// The Finder information of an item whose name leaves no room for a partner
// is not kept: it reads as zeros, as for any item without a partner, and the
// save that set it (a type and creator, most often) still succeeds. Nothing
// the item holds is lost by that, unlike a resource fork.
OSErr FSAppleDouble::WriteFinderInfo(const std::string& itemPath, const UInt8 finderInfo[kFinderInfoSize]) {
    struct stat st;
    // All zeros is what a missing partner reads as, so none is made just to hold them.
    if (AllZero(finderInfo, kFinderInfoSize) && lstat(PartnerPath(itemPath).c_str(), &st) != 0) return noErr;
    int fd;
    Layout layout;
    OSErr opened = OpenForWriting(itemPath, fd, layout);
    if (opened == errFSNameTooLong) return noErr;
    if (opened) return opened;
    Closer closer{fd};
    // Find cannot answer null here, since OpenForWriting succeeds only with a Finder information
    // entry of full size.
    return WriteExactly(fd, layout.Find(kFinderInfoID)->offset, kFinderInfoSize, finderInfo);
}

OSErr FSAppleDouble::ResourceForkSize(const std::string& itemPath, UInt64& size) {
    size = 0;
    int fd = open(PartnerPath(itemPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return NoPartner(errno) ? noErr : FSStatusFromErrno(errno);
    Closer closer{fd};
    Layout layout;
    if (ReadLayout(fd, layout) == noErr)
        if (const Entry* fork = layout.Find(kResourceForkID)) size = fork->length;
    return noErr;
}

OSErr FSAppleDouble::ReadResourceFork(const std::string& itemPath, UInt64 offset, size_t count, void* buffer,
                                      size_t& actual) {
    actual = 0;
    int fd = open(PartnerPath(itemPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return NoPartner(errno) ? noErr : FSStatusFromErrno(errno);
    Closer closer{fd};
    Layout layout;
    if (ReadLayout(fd, layout) != noErr) return noErr;
    const Entry* fork = layout.Find(kResourceForkID);
    // Reading at or past the end is no error; actual stays 0 and tells the caller.
    if (!fork || offset >= fork->length) return noErr;
    // With a fork of 100 bytes, offset 90 and count 50 read 10 bytes.
    size_t n = size_t(std::min<UInt64>(count, fork->length - offset));
    if (OSErr err = ReadExactly(fd, fork->offset + offset, n, buffer)) return err;
    actual = n;
    return noErr;
}

OSErr FSAppleDouble::WriteResourceFork(const std::string& itemPath, UInt64 offset, size_t count,
                                       const void* buffer) {
    // The format keeps an entry's length in 32 bits.
    if (offset + count > 0xFFFFFFFFull) return fsDataTooBigErr;
    int fd;
    Layout layout;
    OSErr opened = OpenForWriting(itemPath, fd, layout);
    // A write of nothing at offset 0 needs no partner, so a name too long for one does no harm.
    if (opened == errFSNameTooLong && offset + count == 0) return noErr;
    if (opened) return opened;
    Closer closer{fd};
    const Entry& fork = layout.entries.back();
    // The data goes in before the length. If the second write fails, the entry keeps its old
    // length and the file runs on past the fork, which makes the next OpenForWriting rewrite the
    // partner without the surplus.
    if (OSErr err = WriteExactly(fd, fork.offset + offset, count, buffer)) return err;
    if (offset + count <= fork.length) return noErr;
    UInt8 length[4];
    WriteBE32(length, UInt32(offset + count));
    // The length is the third field, 8 bytes into the last entry: with two entries, 26 + 12 + 8 =
    // 46.
    return WriteExactly(fd, kHeaderSize + kEntrySize * (layout.entries.size() - 1) + 8, 4, length);
}

OSErr FSAppleDouble::SetResourceForkSize(const std::string& itemPath, UInt64 size) {
    if (size > 0xFFFFFFFFull) return fsDataTooBigErr;
    int fd;
    Layout layout;
    OSErr opened = OpenForWriting(itemPath, fd, layout);
    if (opened == errFSNameTooLong && size == 0) return noErr;
    if (opened) return opened;
    Closer closer{fd};
    const Entry& fork = layout.entries.back();
    // As the fork ends the file, cutting the file short touches no other entry, and lengthening it
    // adds zeros to the fork.
    if (ftruncate(fd, off_t(fork.offset + size)) != 0) return FSStatusFromErrno(errno);
    UInt8 length[4];
    WriteBE32(length, UInt32(size));
    return WriteExactly(fd, kHeaderSize + kEntrySize * (layout.entries.size() - 1) + 8, 4, length);
}

// Swaps in a partner with the new fork and copies of its other entries. The old fork stays whole
// until the rename, unlike with WriteResourceFork, which changes it in place.
OSErr FSAppleDouble::ReplaceResourceFork(const std::string& itemPath, const void* data, size_t size) {
    if (size > 0xFFFFFFFFull) return fsDataTooBigErr;
    std::string partner = PartnerPath(itemPath);
    std::vector<std::pair<UInt32, std::vector<UInt8>>> entries;
    int fd = open(partner.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENAMETOOLONG) return size == 0 ? noErr : errFSNameTooLong;
    if (fd < 0 && errno != ENOENT) return FSStatusFromErrno(errno);
    if (fd >= 0) {
        Closer closer{fd};
        Layout layout;
        // An unreadable layout is an error here, not an absent partner: going on would replace a
        // file whose other contents could not be carried over.
        if (OSErr err = ReadLayout(fd, layout)) return err;
        for (const Entry& e : layout.entries) {
            if (e.id == kResourceForkID) continue;
            std::vector<UInt8> bytes(e.length);
            if (OSErr err = ReadExactly(fd, e.offset, e.length, bytes.data())) return err;
            entries.emplace_back(e.id, std::move(bytes));
        }
    }
    // This is so when there was no partner, or one that held nothing but a fork.
    if (entries.empty()) entries.emplace_back(kFinderInfoID, std::vector<UInt8>(kFinderInfoSize, 0));
    auto* bytes = static_cast<const UInt8*>(data);
    entries.emplace_back(kResourceForkID, std::vector<UInt8>(bytes, bytes + size));
    return WriteAtomically(partner, BuildEntries(entries));
}

// Deletes the partner when it says no more than a missing one would: Finder information all zeros
// and the other entries of length 0. A failure to open or read leaves the file in place.
void FSAppleDouble::RemoveIfEmpty(const std::string& itemPath) {
    std::string partner = PartnerPath(itemPath);
    int fd = open(partner.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    Closer closer{fd};
    Layout layout;
    if (ReadLayout(fd, layout) != noErr) return;
    for (const Entry& e : layout.entries) {
        if (e.id != kFinderInfoID) {
            if (e.length != 0) return;
            continue;
        }
        std::vector<UInt8> bytes(e.length);
        if (ReadExactly(fd, e.offset, e.length, bytes.data()) != noErr ||
            !AllZero(bytes.data(), bytes.size()))
            return;
    }
    unlink(partner.c_str());
}

void FSAppleDouble::Remove(const std::string& itemPath) {
    std::string partner = PartnerPath(itemPath);
    int fd = open(partner.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    Closer closer{fd};
    Layout layout;
    // The file goes only if it parses as AppleDouble, so something else that happens to have a
    // "._" name is kept.
    if (ReadLayout(fd, layout) == noErr) unlink(partner.c_str());
}

OSErr FSAppleDouble::CanMove(const std::string& oldItemPath, const std::string& newItemPath) {
    // Without a partner, or with room for its new name, nothing can be lost. Otherwise the size of
    // the fork decides.
    if (!Exists(oldItemPath) || RoomForPartner(PartnerPath(newItemPath))) return noErr;
    UInt64 fork = 0;
    if (OSErr err = ResourceForkSize(oldItemPath, fork)) return err;
    return fork == 0 ? noErr : errFSNameTooLong;
}

// Where the new name leaves no room, the partner's Finder information stays
// behind as it would not be kept if set there, and the partner goes; a
// resource fork is never dropped so (CanMove refuses it first).
OSErr FSAppleDouble::Move(const std::string& oldItemPath, const std::string& newItemPath) {
    std::string from = PartnerPath(oldItemPath);
    if (!Exists(oldItemPath)) return noErr;
    if (rename(from.c_str(), PartnerPath(newItemPath).c_str()) == 0) return noErr;
    if (errno != ENAMETOOLONG) return FSStatusFromErrno(errno);
    // The check is made here too, for a caller that did not ask CanMove before; Remove would take
    // the fork along with the partner.
    if (OSErr err = CanMove(oldItemPath, newItemPath)) return err;
    Remove(oldItemPath);
    return noErr;
}

bool FSAppleDouble::Exists(const std::string& itemPath) {
    struct stat st;
    // Links and folders do not count, in keeping with the O_NOFOLLOW of the calls that open the
    // partner.
    return lstat(PartnerPath(itemPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
