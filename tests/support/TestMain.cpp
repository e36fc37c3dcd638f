// The test programs' main(). CTest runs a whole test suite in one process, so
// a skipped case no longer decides the process's outcome: a run whose selected
// cases were all skipped, and none failed, exits 77, which CTest reports as
// skipped; any other run exits as GoogleTest's own main() would.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const bool allSkipped = run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count();
    if (result == 0 && allSkipped) return 77;
    return result;
}
