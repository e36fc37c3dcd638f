/*
 * Compresses data greedily, one block of up to 64 KB at a time, sharing a single work area across
 * the blocks of a call. For each block the tables are reset, and the main loop then asks for a
 * match at the current position, gathers unmatched bytes into a pending literal run, and writes
 * that run before the next match. The search itself moves the position on, so the loop never
 * advances it. An atomic flag decides who gets the shared work area.
 */
#include "src/images/formats/MLZCompress.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UInt16 kNone = 0xFFFF;
// The 3-byte token has 6 bits for length - 4, so 63 + 4 = 67.
constexpr long kMaxMatch = 67;
constexpr long kMaxLiterals = 128;
// The 2-byte token has 4 bits for length - 3 and 10 bits for distance - 1, giving 18 and 1024.
constexpr long kShortMaxLength = 18;
constexpr long kShortMaxDistance = 1024;
// Bounds the search in repetitive data, where one chain can hold thousands of positions.
constexpr int kMaxCandidates = 1024;

std::atomic<UInt32> sMLZStorageFlag{0};
char* sMLZStorage = nullptr;

// Different byte triples may share a hash; MatchLength compares the real bytes, so this costs only
// time.
inline UInt16 Hash(const UInt8* p) {
    return UInt16((p[0] << 8) ^ (p[2] << 4) ^ p[1]);
}

// Length of the match between p and q (q before p), when it is longer than
// best: the bytes up to offset best are compared from the far end first, so
// most candidates fall at the first byte.
long MatchLength(const UInt8* q, const UInt8* p, long best, long maxLength) {
    // The caller must keep best below maxLength, or the first comparison would read past the
    // allowed range.
    for (long i = best; i >= 0; --i) {
        if (q[i] != p[i]) return 0;
    }
    long length = best + 1;
    while (length < maxLength && q[length] == p[length])
        ++length;
    return length;
}

bool Emit(UInt8*& out, long& space, const UInt8* bytes, long count) {
    if (space < count) return false;
    std::memcpy(out, bytes, size_t(count));
    out += count;
    space -= count;
    return true;
}

bool EmitLiterals(UInt8*& out, long& space, const UInt8* literals, long count) {
    // Space is checked for the whole token, so the output never ends in half a run.
    if (space < count + 1) return false;
    *out++ = UInt8(0x80 | (count - 1));
    std::memcpy(out, literals, size_t(count));
    out += count;
    space -= count + 1;
    return true;
}

bool EmitMatch(UInt8*& out, long& space, long length, long distance) {
    UInt8 token[3];
    // Length 5 at distance 300 becomes 09 2B; at distance 1500 it becomes 41 05 DB. Length 3
    // beyond distance 1024 has no encoding, and FindLongestMatch never returns it.
    if (length > kShortMaxLength || distance > kShortMaxDistance) {
        token[0] = UInt8(0x40 | (length - 4));
        token[1] = UInt8((distance - 1) >> 8);
        token[2] = UInt8(distance - 1);
        return Emit(out, space, token, 3);
    }
    token[0] = UInt8(((length - 3) << 2) | ((distance - 1) >> 8));
    token[1] = UInt8(distance - 1);
    return Emit(out, space, token, 2);
}

} // namespace

void MLZInitInstance(MLZInstance& instance, char* workArea, const UInt8* input, long length) {
    instance.input = input;
    instance.length = length;
    instance.head = reinterpret_cast<UInt16*>(workArea);
    instance.chain = reinterpret_cast<UInt16*>(workArea + 0x20000);
    instance.position = 0;
    // Filling with 0xFF sets every head and chain entry to kNone. The last position hashed in a
    // full block is 65533, so no real position equals that mark.
    std::memset(workArea, 0xFF, kMLZStorageSize);
}

void CacheOffsets(MLZInstance& instance, long count) {
    for (; count > 0; --count) {
        UInt32 p = instance.position;
        // The last two positions have no three bytes to hash; no later
        // position could match them anyway.
        if (long(p) + 2 < instance.length) {
            UInt16 h = Hash(instance.input + p);
            // The old head must be saved in the chain before it is replaced, or the earlier
            // positions would be lost.
            instance.chain[p] = instance.head[h];
            instance.head[h] = UInt16(p);
        }
        instance.position = p + 1;
    }
}

long FindLongestMatch(MLZInstance& instance, long maxLength, long* distance) {
    const UInt32 p = instance.position;
    const UInt8* here = instance.input + p;
    long best = 2;
    long found = 0;
    // With fewer than three bytes left, the hash would read past the input.
    if (maxLength >= 3) {
        UInt16 q = instance.head[Hash(here)];
        for (int examined = 0; q != kNone && examined < kMaxCandidates; ++examined, q = instance.chain[q]) {
            // Chains run from nearest to farthest; a candidate must lie further back than the best
            // length so far, so the smallest distance used is 3.
            if (long(p - q) <= best) continue;
            long length = MatchLength(instance.input + q, here, best, maxLength);
            if (length == 0) continue;
            best = length;
            found = long(p - q);
            if (best == maxLength) break;
        }
    }
    // A 3-byte match at long distance would cost a 3-byte token and save nothing, so it is left as
    // a literal.
    if (best == 2 || (best == 3 && found > kShortMaxDistance)) {
        CacheOffsets(instance, 1);
        return 0;
    }
    *distance = found;
    CacheOffsets(instance, best);
    return best;
}

OSErr MLZCompressBlock(const UInt8* input, long inLength, UInt8* output, long capacity, char* workArea,
                       long* written) {
    *written = 0;
    // The tables hold 16-bit positions, which cannot address a longer block.
    if (inLength > kMLZBlockSize) return paramErr;
    MLZInstance instance;
    MLZInitInstance(instance, workArea, input, inLength);
    UInt8* out = output;
    long space = capacity;
    long literals = 0;
    long maxLength = kMaxMatch;
    OSErr result = noErr;
    while (long(instance.position) < inLength) {
        const long p = long(instance.position);
        maxLength = std::min(maxLength, inLength - p);
        long distance = 0;
        long length = FindLongestMatch(instance, maxLength, &distance);
        if (length == 0) {
            ++literals;
            // A run is held back until it reaches 128 bytes, the block ends or a match follows.
            if (literals < kMaxLiterals && long(instance.position) < inLength) continue;
        }
        // Without a match the position has already passed the newest literal; with one, the run
        // ends at p, where the match begins.
        const long literalEnd = length == 0 ? long(instance.position) : p;
        if (literals > 0 && !EmitLiterals(out, space, input + literalEnd - literals, literals)) {
            result = mFulErr;
            break;
        }
        if (length > 0 && !EmitMatch(out, space, length, distance)) {
            result = mFulErr;
            break;
        }
        literals = 0;
    }
    *written = capacity - space;
    return result;
}

OSErr MLZCompressData(const void* input, long length, void* output, long* outLength) {
    const long capacity = *outLength;
    *outLength = 0;
    if (length <= 0) return noErr;
    char* area = MLZGetStorage(kMLZStorageSize);
    if (!area) LException::Throw(kNilObjectErr);
    auto* in = static_cast<const UInt8*>(input);
    auto* out = static_cast<UInt8*>(output);
    long total = 0;
    OSErr result = noErr;
    // Stops at the first block that does not fit; its complete tokens still count in the total.
    for (long start = 0; start < length && result == noErr; start += kMLZBlockSize) {
        long written = 0;
        result = MLZCompressBlock(in + start, std::min(kMLZBlockSize, length - start), out + total,
                                  capacity - total, area, &written);
        total += written;
    }
    MLZReleaseStorage(area);
    *outLength = total;
    return result;
}

char* MLZGetStorage(long size) {
    // The old flag value shows whether another compression holds the shared area; setting and
    // testing it in one step lets only one caller win.
    if (sMLZStorageFlag.fetch_or(1) & 1)
        return static_cast<char*>(std::calloc(1, size_t(size)));
    if (!sMLZStorage) sMLZStorage = static_cast<char*>(std::calloc(1, size_t(kMLZStorageSize)));
    // The claim is given up when allocation fails, so that a later call can try again.
    if (!sMLZStorage) sMLZStorageFlag.fetch_and(~UInt32(1));
    return sMLZStorage;
}

void MLZReleaseStorage(char* area) {
    if (!area) return;
    // The shared area is kept for reuse and only its flag is cleared.
    if (area == sMLZStorage)
        sMLZStorageFlag.fetch_and(~UInt32(1));
    else
        std::free(area);
}
