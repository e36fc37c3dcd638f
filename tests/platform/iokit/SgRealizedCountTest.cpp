// The transfer count of a real drive's command, from the residual the kernel
// reports: never more than the buffer, whatever the residual says.
#include "iokit/SgDevice.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SgRealizedCount, StaysWithinTheBufferWhateverTheResidual) {
    struct Case {
        UInt32 requested;
        int residual;
        UInt64 moved;
    } cases[] = {
        {2048, 0, 2048},
        {2048, 48, 2000},
        {2048, 2048, 0},
        // More left over than was asked for: nothing arrived.
        {2048, 4096, 0},
        {2048, INT_MAX, 0},
        // A negative residual claims more than the buffer holds.
        {2048, -1, 2048},
        {2048, -4096, 2048},
        {2048, INT_MIN, 2048},
        {0, -16, 0},
        // Lengths past the range of int.
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu},
        {0xFFFFFFFFu, -1, 0xFFFFFFFFu},
        {0x80000000u, 16, 0x80000000u - 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SgRealizedCount(c.requested, c.residual), c.moved)
            << c.requested << " asked, residual " << c.residual;
}

} // namespace
