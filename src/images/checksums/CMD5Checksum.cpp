/*
 * Feeds MD5 a run of equal bytes from a four-byte group; the digest does not depend on how the run
 * is divided.
 */
#include "src/images/checksums/CMD5Checksum.h"

#include <algorithm>

void CMD5Checksum::UpdateMD5WithConstant(MD5_CTX* context, unsigned char value, unsigned long count) {
    const unsigned char group[4] = {value, value, value, value};
    while (count > 0) {
        unsigned long piece = std::min(count, 0x10000UL);
        count -= piece;
        // Seven bytes go in as 4, 2 and 1.
        for (; piece >= 4; piece -= 4)
            MD5Update(context, group, 4);
        if (piece >= 2) {
            MD5Update(context, group, 2);
            piece -= 2;
        }
        if (piece)
            MD5Update(context, group, 1);
    }
}
