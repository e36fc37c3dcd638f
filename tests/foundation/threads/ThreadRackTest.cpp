// Counted objects shared between threads.
#include "src/foundation/core/CRack.h"
#include "src/foundation/core/TRackPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each destructor run adds one to a counter owned by the test, so that counter must outlive the
// objects. A copy made by Dup keeps the reference and counts into the same place as its original.
class Counted : public CRack {
public:
    explicit Counted(std::atomic<int>& deaths, int value = 0) : fDeaths(deaths), fValue(value) {}
    ~Counted() override { ++fDeaths; }
    TRackPtr<CRack> Dup() const override { return TRackPtr<CRack>(new Counted(*this)); }
    int Value() const { return fValue; }

private:
    std::atomic<int>& fDeaths;
    int fValue;
};

TEST(ThreadRack, NullPointersCountNothing) {
    TRackPtr<Counted> none;
    TRackPtr<Counted> copy(none);
    EXPECT_FALSE(copy);
    copy.reset();
    EXPECT_EQ(copy.get(), nullptr);
}

TEST(ThreadRack, TheLastPointerDeletesTheObject) {
    std::atomic<int> deaths{0};
    TRackPtr<Counted> first(new Counted(deaths, 3));
    {
        TRackPtr<Counted> second(first);
        TRackPtr<CRack> base(second);
        EXPECT_EQ(base.get(), first.get());
        // The object now lives on through second and base alone, so deaths stays 0 until both go
        // at the closing brace and it becomes 1.
        first.reset();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(second->Value(), 3);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(ThreadRack, DupMakesANewObjectWithOneReference) {
    std::atomic<int> deaths{0};
    TRackPtr<Counted> original(new Counted(deaths, 8));
    TRackPtr<CRack> copy = original->Dup();
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(static_cast<Counted*>(copy.get())->Value(), 8);
    copy.reset();
    EXPECT_EQ(deaths, 1);
    TRackPtr<CRack> plain = CRack().Dup();
    EXPECT_TRUE(plain);
}

TEST(ThreadRack, ThreadsDroppingTheirReferencesDeleteOnce) {
    std::atomic<int> deaths{0};
    for (int round = 0; round < 200; ++round) {
        TRackPtr<Counted> object(new Counted(deaths));
        std::vector<TRackPtr<Counted>> copies(4, object);
        // The four copies are now the last references, so whichever thread resets its copy last
        // deletes the object.
        object.reset();
        std::vector<std::thread> threads;
        for (auto& copy : copies)
            threads.emplace_back([&copy] {
                // Raises and lowers the count 100 times per thread while the others do the same,
                // so that updates collide.
                for (int i = 0; i < 100; ++i) {
                    TRackPtr<Counted> extra(copy);
                }
                copy.reset();
            });
        for (auto& thread : threads)
            thread.join();
    }
    // One object per round gives 200: fewer deaths would mean a leak, more a double delete.
    EXPECT_EQ(deaths, 200);
}

TEST(ThreadRack, AtomicAddAnswersTheNewCount) {
    volatile SInt32 count = 0;
    EXPECT_EQ(CRack::AtomicAdd32(1, &count), 1);
    EXPECT_EQ(CRack::AtomicAdd32(-2, &count), -1);
}

} // namespace
