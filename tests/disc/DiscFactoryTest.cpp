#include "DiscTestSupport.h"

#include "base/MacErrors.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/LException.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Codes whose disc holds a content the program has: made. Codes that name a
// disc type whose content is still missing: refused with -50. Every other
// code: no disc.
const std::set<short> kMade = {1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 14, 15, 16, 18, 19};
const std::set<short> kRefused = {};

TEST(DiscFactory, EveryCodeIsMadeRefusedOrUnknown) {
    std::vector<short> codes = {-32768, 32767};
    for (short code = -2; code <= 40; ++code)
        codes.push_back(code);
    for (short code : codes) {
        if (kMade.count(code)) {
            std::unique_ptr<CDisc> disc(UDisc::NewDisc(code));
            ASSERT_NE(disc, nullptr) << code;
            EXPECT_EQ(disc->GetDiscType(), code);
            // A video disc is born with the track that lists its assets.
            EXPECT_EQ(disc->GetNumTracks(), code == 18 ? 1 : 0) << code;
        } else if (kRefused.count(code)) {
            try {
                delete UDisc::NewDisc(code);
                ADD_FAILURE() << code << " was made";
            } catch (const LException& e) {
                EXPECT_EQ(e.GetErrorCode(), paramErr) << code;
            }
        } else {
            EXPECT_EQ(UDisc::NewDisc(code), nullptr) << code;
        }
        EXPECT_EQ(UDisc::DiscTypeSupported(code), kMade.count(code) == 1) << code;
    }
}

} // namespace
