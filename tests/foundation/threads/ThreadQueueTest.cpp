// Shared queues, untyped and typed.
#include "ThreadTestSupport.h"

#include "src/foundation/core/CRack.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/foundation/threads/TXSharedQueue.h"
#include "src/network/CSizzlevoireCommand.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace threadtest;

using ThreadQueue = ThreadFixture;

// The queue chains the items themselves through their link. Most tests keep them on the stack,
// which works because a queue does not own its links unless told to.
struct Item : LXLink {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(LXSharedQueue& queue) {
    std::vector<int> values;
    // The visitor is a plain function, so the result vector travels through the void pointer. The
    // cast to Item holds only for queues filled with Items alone; the links stay in the queue.
    queue.DoForEach(
        [](LXLink* link, void* data) {
            static_cast<std::vector<int>*>(data)->push_back(static_cast<Item*>(link)->value);
        },
        &values);
    return values;
}

TEST_F(ThreadQueue, LinksLeaveInTheOrderTheyCame) {
    LXSharedQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    Item a(1), b(2), c(3);
    queue.NextPut(&a);
    queue.NextPut(&b);
    queue.NextPut(&c);
    EXPECT_EQ(queue.GetSize(), 3);
    EXPECT_EQ(Values(queue), (std::vector<int>{1, 2, 3}));
    // With sNever the call does not wait: it returns the first link, or null if there is none.
    // With sForever it also returns at once here, as a link is ready.
    EXPECT_EQ(queue.Next(LXTimeStamp::sNever), &a);
    // A link that leaves the queue has its fNext cleared, so it keeps no pointer into the chain.
    EXPECT_EQ(a.fNext, nullptr);
    EXPECT_EQ(queue.Next(LXTimeStamp::sForever), &b);
    EXPECT_EQ(queue.Next(LXTimeStamp::sNever), &c);
    EXPECT_EQ(queue.Next(LXTimeStamp::sNever), nullptr);
    // A deadline already past acts like sNever, and one 5 ms ahead gives null when it runs out.
    EXPECT_EQ(queue.Next(LXTimeStamp(LXTimeStamp::CurrentTime().Nanos() - 1)), nullptr);
    EXPECT_EQ(queue.Next(LXTimeStamp::FromNowMilliseconds(5)), nullptr);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(ThreadQueue, RemoveUnlinksWhereverTheLinkStands) {
    LXSharedQueue queue;
    Item a(1), b(2), c(3), stranger(4);
    EXPECT_FALSE(queue.Remove(&stranger));
    queue.NextPut(&a);
    // The only link is first and last at once, so removing it must clear both ends of the queue.
    EXPECT_TRUE(queue.Remove(&a));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Next(LXTimeStamp::sNever), nullptr);
    for (Item* item : {&a, &b, &c})
        queue.NextPut(item);
    // This takes the last link and then the first, which leaves b alone as both. The link c is
    // then put again, giving 2, 3.
    EXPECT_TRUE(queue.Remove(&c));
    EXPECT_TRUE(queue.Remove(&a));
    EXPECT_FALSE(queue.Remove(&stranger));
    queue.NextPut(&c); // the tail was repaired
    EXPECT_EQ(Values(queue), (std::vector<int>{2, 3}));
    EXPECT_EQ(queue.GetSize(), 2);
}

TEST_F(ThreadQueue, AnOwningQueueDeletesWhatIsLeft) {
    struct Counted : LXLink {
        explicit Counted(int& deaths) : fDeaths(deaths) {}
        ~Counted() override { ++fDeaths; }
        int& fDeaths;
    };
    int deaths = 0;
    {
        LXSharedQueue queue;
        // An owning queue deletes its links, so from here on they must come from new.
        queue.SetOwnsLinks(true);
        queue.NextPut(new Counted(deaths));
        queue.NextPut(new Counted(deaths));
    }
    EXPECT_EQ(deaths, 2);
}

TEST_F(ThreadQueue, AConsumerWaitsForWhatAProducerPuts) {
    // The -1 is what Get() returns when its time runs out. The consumer waits forever and never
    // meets it; the 0 put after 1 to 100 tells it to stop.
    TXSharedQueue<int> queue(-1);
    std::vector<int> received;
    SInt32 consumer = StartThread(
        [&] {
            for (;;) {
                int value = queue.Get(LXTimeStamp::sForever);
                if (value == 0) return;
                received.push_back(value);
            }
        },
        LXThread::Group::kTaskLevel);
    SInt32 producer = StartThread([&] {
        for (int i = 1; i <= 100; ++i)
            queue.Put(i);
        queue.Put(0);
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(consumer) && Ended(producer); }));
    // ASSERT, because the loop below indexes 100 elements and must not run on a shorter vector.
    ASSERT_EQ(received.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(received[i], i + 1);
}

TEST_F(ThreadQueue, AWaitWithADeadlineEndsWithWhatArrivesOrTheDefault) {
    TXSharedQueue<std::string> queue("nothing");
    EXPECT_EQ(queue.Get(LXTimeStamp::sNever), "nothing");
    EXPECT_EQ(queue.Get(LXTimeStamp::FromNowMilliseconds(5)), "nothing");
    std::thread outsider([&] {
        LXThreadSleep(5);
        queue.Put("late");
    });
    // The 20 seconds are only an upper limit; the wait ends as soon as the value arrives, after
    // about 5 ms.
    EXPECT_EQ(queue.Get(LXTimeStamp::FromNowMilliseconds(20000)), "late");
    outsider.join();
}

TEST_F(ThreadQueue, ATypedQueueRefusesTheUntypedOperations) {
    TXSharedQueue<int> typed;
    // The calls go through the base class, so the refusal must hold even for code that knows the
    // queue only as an LXSharedQueue.
    LXSharedQueue& untyped = typed;
    Item item(1);
    for (auto call : std::vector<void (*)(LXSharedQueue&, Item&)>{
             [](LXSharedQueue&q, Item&i) { q.NextPut(&i); },
             [](LXSharedQueue&q, Item&) { q.Next(LXTimeStamp::sNever); },
             [](LXSharedQueue&q, Item&i) { q.Remove(&i); },
             [](LXSharedQueue&q, Item&) { q.DoForEach([](LXLink*, void*) {}, nullptr); }}) {
        try {
            call(untyped, item);
            ADD_FAILURE() << "an untyped operation was accepted";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), -1);
        }
    }
    typed.Put(4);
    // Size and emptiness concern no links, so they still work through the untyped reference.
    EXPECT_EQ(untyped.GetSize(), 1);
    EXPECT_FALSE(untyped.IsEmpty());
}

class Result : public CRack {
public:
    explicit Result(std::atomic<int>& deaths) : fDeaths(deaths) {}
    ~Result() override { ++fDeaths; }

private:
    std::atomic<int>& fDeaths;
};

// Values are copied in and moved out; what the queue still holds at its end
// is destroyed with it.
TEST_F(ThreadQueue, ATypedQueueOwnsItsValues) {
    std::atomic<int> deaths{0};
    {
        TXSharedQueue<TRackPtr<Result>> queue;
        TRackPtr<Result> result(new Result(deaths));
        queue.Put(result);
        // The same pointer is put twice, so the queue holds two references besides the local one.
        queue.Put(result);
        std::vector<int> seen;
        queue.ForEach([](TRackPtr<Result>& value,
                         void* data) { static_cast<std::vector<int>*>(data)->push_back(value ? 1 : 0); },
                      &seen);
        EXPECT_EQ(seen, (std::vector<int>{1, 1}));
        EXPECT_EQ(queue.Get(LXTimeStamp::sNever), result);
        // One copy was taken by Get() and the local one goes here. The copy still queued keeps the
        // object alive, so deaths is 0.
        result.reset();
        EXPECT_EQ(deaths, 0);
        queue.Put(TRackPtr<Result>(new Result(deaths)));
    }
    // The end of the queue released the second copy of the first result and the only reference to
    // the other: 1 + 1 = 2.
    EXPECT_EQ(deaths, 2);
}

// A kill pending when a consumer comes to take is delivered before it takes.
TEST_F(ThreadQueue, AKilledConsumerLosesNoLink) {
    LXSharedQueue queue;
    Item item(1);
    std::atomic<bool> started{false}, go{false};
    std::atomic<SInt32> caught{0};
    std::atomic<LXLink*> taken{nullptr};
    SInt32 id = StartThread([&] {
        started = true;
        // Spinning without a yield keeps the kill pending until the thread reaches Next().
        while (!go) {
        }
        try {
            taken = queue.Next(LXTimeStamp::sNever);
        } catch (const LException& e) {
            caught = e.GetErrorCode();
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    // Must not wait for the end: the thread spins until go is set, which happens below.
    EXPECT_EQ(LXThread::FindThreadByID(id)->Delete(5, false), noErr);
    // Put before go is set, so the consumer finds both a kill and a link ready, and the kill has
    // to win.
    queue.NextPut(&item);
    go = true;
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(caught, 5);
    EXPECT_EQ(taken, nullptr);
    EXPECT_EQ(queue.Next(LXTimeStamp::sNever), &item);
}

class CountedResult : public CSizzlevoireCommandResult {
public:
    explicit CountedResult(std::atomic<int>& deaths) : fDeaths(deaths) {}
    ~CountedResult() override { ++fDeaths; }

private:
    std::atomic<int>& fDeaths;
};

// The network service's command queue: commands travel whole, each copy
// holding one reference of the shared result.
TEST_F(ThreadQueue, CommandsTravelWithTheirSharedResult) {
    std::atomic<int> deaths{0};
    {
        // The default command is what an empty queue hands out: command 0 with no result.
        TXSharedQueue<CSizzlevoireCommand> queue{CSizzlevoireCommand()};
        {
            // The inner block drops this reference at its end, leaving the result to the two
            // queued commands.
            TRackPtr<CSizzlevoireCommandResult> result(new CountedResult(deaths));
            queue.Put(CSizzlevoireCommand(1, TFSSpec(), 7, result,
                                          CSizzlevoireHints(3, TCFString("hint", kCFStringEncodingUTF8))));
            queue.Put(CSizzlevoireCommand(2, TFSSpec(), 8, result, CSizzlevoireHints()));
        }
        CSizzlevoireCommand first = queue.Get(LXTimeStamp::sNever);
        EXPECT_EQ(first.GetCommand(), 1u);
        EXPECT_EQ(first.GetValue(), 7u);
        EXPECT_EQ(first.GetHints().GetNumber(), 3);
        EXPECT_EQ(first.GetHints().GetText(), TCFString("hint", kCFStringEncodingUTF8));
        EXPECT_TRUE(first.GetResultPtr());
        EXPECT_EQ(queue.Get(LXTimeStamp::sNever).GetCommand(), 2u);
        EXPECT_EQ(queue.Get(LXTimeStamp::sNever).GetCommand(), 0u);
        EXPECT_FALSE(queue.Get(LXTimeStamp::FromNowMilliseconds(1)).GetResultPtr());
        // Back in the queue, the command now exists twice. At the end of the block both copies go,
        // and the one shared result dies exactly once.
        queue.Put(first);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

} // namespace
