/*
 * Streams samples into a temporary file behind a provisional header, then corrects that header
 * once the length is known. Begin writes the header with a frame count of zero, WriteHostSamples
 * appends and counts frames, and Finish overwrites the header and renames the file. This works
 * because the header's length depends on the format alone, not on the frame count. Until Finish
 * succeeds, Abandon, which the destructor also calls, removes the temporary file.
 */
#include "quicktime/AIFFStreamWriter.h"

#include "base/MacErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Beyond this the 32-bit chunk sizes of AIFF overflow.
constexpr UInt64 kMostDataBytes = 0xFFFFFF00u;

void Put32(std::vector<UInt8>& out, UInt32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(v >> shift));
}
void Put16(std::vector<UInt8>& out, UInt16 v) {
    out.push_back(UInt8(v >> 8));
    out.push_back(UInt8(v));
}

// A whole rate as an 80-bit IEEE extended number.
void PutExtended(std::vector<UInt8>& out, UInt32 rate) {
    // Finds the highest set bit, which gives the exponent. For 44100 it is bit 15, so the exponent
    // field is 16383 + 15 = 16398 and the mantissa is 44100 shifted left by 48, with its top bit
    // set. A zero rate gives ten zero bytes.
    int exponent = 31;
    while (exponent > 0 && !(rate & (1u << exponent))) --exponent;
    Put16(out, UInt16(rate ? 16383 + exponent : 0));
    const UInt64 mantissa = UInt64(rate) << (63 - exponent);
    Put32(out, UInt32(mantissa >> 32));
    Put32(out, UInt32(mantissa));
}

OSErr ErrnoStatus() {
    switch (errno) {
    case ENOSPC: return dskFulErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case ENOENT: return dirNFErr;
    default: return ioErr;
    }
}

} // namespace

AIFFStreamWriter::AIFFStreamWriter(OSType format, SInt16 channels, SInt16 bits, UInt32 rate)
    : fFormat(format), fChannels(channels), fBits(bits), fRate(rate) {}

AIFFStreamWriter::~AIFFStreamWriter() { Abandon(); }

std::vector<UInt8> AIFFStreamWriter::Header() const {
    const bool compressed = fFormat == 'fl32';
    const UInt64 dataBytes = fFrames * UInt64(fChannels) * UInt64(fBits / 8);
    const char* const formatName = "32-bit floating point";
    // The name is a Pascal string padded to an even length: 1 + 21 + 1 = 23, rounded down to 22,
    // so COMM takes 18 + 4 + 22 = 44 bytes.
    const UInt32 nameBytes = compressed ? UInt32(1 + std::strlen(formatName) + 1) & ~1u : 0;
    const UInt32 commBytes = compressed ? 18 + 4 + nameBytes : 18;
    std::vector<UInt8> out;
    Put32(out, 'FORM');
    // Counts what follows this field. Plain AIFF without samples gives 4 + 8 + 18 + 8 + 8 = 46,
    // for a header of 54 bytes.
    Put32(out, UInt32(4 + (compressed ? 12 : 0) + 8 + commBytes + 8 + 8 + dataBytes));
    Put32(out, compressed ? 'AIFC' : 'AIFF');
    if (compressed) {
        Put32(out, 'FVER');
        Put32(out, 4);
        Put32(out, 0xA2805140);
    }
    Put32(out, 'COMM');
    Put32(out, commBytes);
    Put16(out, UInt16(fChannels));
    Put32(out, UInt32(fFrames));
    Put16(out, UInt16(fBits));
    PutExtended(out, fRate);
    if (compressed) {
        Put32(out, 'fl32');
        out.push_back(UInt8(std::strlen(formatName)));
        out.insert(out.end(), formatName, formatName + std::strlen(formatName));
        if (out.size() % 2) out.push_back(0);
    }
    Put32(out, 'SSND');
    Put32(out, UInt32(8 + dataBytes));
    // Zero offset and block size: the samples follow directly.
    Put32(out, 0);
    Put32(out, 0);
    return out;
}

OSErr AIFFStreamWriter::WriteAll(const void* data, size_t size) {
    const UInt8* bytes = static_cast<const UInt8*>(data);
    while (size > 0) {
        const ssize_t wrote = ::write(fFile, bytes, size);
        // An interrupted write is retried, and a partial one continues from where it stopped.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return ErrnoStatus();
        bytes += wrote;
        size -= size_t(wrote);
    }
    return noErr;
}

OSErr AIFFStreamWriter::Begin(const std::string& folder) {
    std::string pattern = folder + "/.kavor-export-XXXXXX";
    fFile = ::mkstemp(pattern.data());
    if (fFile < 0) return ErrnoStatus();
    // Set only once the file exists, so Abandon never unlinks a name that was not created. Sharing
    // the target's folder lets Finish use a plain rename.
    fTempPath = pattern;
    const std::vector<UInt8> header = Header();
    return WriteAll(header.data(), header.size());
}

OSErr AIFFStreamWriter::WriteHostSamples(const void* samples, UInt32 frames) {
    const size_t sampleBytes = size_t(fBits / 8);
    const size_t count = size_t(frames) * size_t(fChannels);
    // Checked before anything changes, so a refused block leaves the file and the count as they
    // were.
    if ((fFrames + frames) * fChannels * sampleBytes > kMostDataBytes) return dskFulErr;
    fSwapped.resize(count * sampleBytes);
    const UInt8* in = static_cast<const UInt8*>(samples);
    // Reverses the bytes of each sample: on a little-endian host, 34 12 becomes 12 34.
    for (size_t i = 0; i < count; ++i)
        for (size_t b = 0; b < sampleBytes; ++b) fSwapped[i * sampleBytes + b] = in[i * sampleBytes + sampleBytes - 1 - b];
    fFrames += frames;
    return WriteAll(fSwapped.data(), fSwapped.size());
}

OSErr AIFFStreamWriter::Finish(const std::string& target) {
    const std::vector<UInt8> header = Header();
    if (::lseek(fFile, 0, SEEK_SET) != 0) return ErrnoStatus();
    if (OSErr err = WriteAll(header.data(), header.size())) return err;
    // mkstemp makes the file private; the finished sound is an ordinary file.
    if (::fchmod(fFile, 0644) != 0 || ::fsync(fFile) != 0) return ErrnoStatus();
    // The descriptor is forgotten before the result is known, so Abandon cannot close it twice.
    if (::close(std::exchange(fFile, -1)) != 0) return ErrnoStatus();
    if (::rename(fTempPath.c_str(), target.c_str()) != 0) return ErrnoStatus();
    fTempPath.clear();
    return noErr;
}

void AIFFStreamWriter::Abandon() {
    if (fFile >= 0) ::close(std::exchange(fFile, -1));
    if (!fTempPath.empty()) ::unlink(fTempPath.c_str());
    fTempPath.clear();
}
