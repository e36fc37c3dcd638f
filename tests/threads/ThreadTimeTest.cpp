#include "src/foundation/LXDuration.h"
#include "src/foundation/LXTimeStamp.h"

#include <gtest/gtest.h>

TEST(ThreadTime, Placeholder) {}
