// The conversion pipeline: buffers and queue pairs, stage threads joined by
// them, and the main thread's wait for a pass that runs, fails, is cancelled
// or meets a quit signal. Every wait is bounded: a pass that hangs fails the
// test through the watchdog instead of holding up the run.
#include "appleevents/QuitSignals.h"
#include "carbon/events/Events.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/LXThreadSet.h"
#include "src/framework/core/CApplication.h"
#include "src/media/pipeline/CMediaConsumerCallback.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaConverterDataConsumer.h"
#include "src/media/pipeline/CMediaConverterProgressHandler.h"
#include "src/media/pipeline/CMediaConverterSupervisor.h"
#include "src/media/pipeline/CMediaEncoder.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaProducer.h"
#include "tests/media/StageThreads.h"
#include "tests/media/Watchdog.h"
#include "tests/support/FailureCode.h"
#include "tests/support/TestPaths.h"

#include "resources/Resources.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr const char* kPassTooLong = "pipeline test: a pass did not end in time";

using Bytes = std::vector<unsigned char>;

// The product alone would repeat every 256 bytes, and losing or swapping whole buffers would go
// unseen. The quotient breaks the repetition: byte 0 is 0, while byte 4096 is 16.
Bytes Pattern(size_t n) {
    Bytes data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return data;
}

// Writes its bytes in uneven pieces, then the end of data; endless when asked,
// until it is killed.
class PatternProducer : public CMediaProducer {
public:
    PatternProducer(Bytes data, bool endless = false) : fData(std::move(data)), fEndless(endless) {}
    // Runs on the producer's own thread. The queue pair comes from SetQueues and must be there
    // before the stage starts; the progress handler may be absent.
    OSStatus Produce() override {
        do {
            size_t at = 0, step = 1000;
            while (at < fData.size()) {
                size_t n = std::min(step, fData.size() - at);
                fQueues->WriteData(fData.data() + at, long(n), kMediaBufferMPEGVideo, false);
                at += n;
                // Piece sizes go 1000, 1777, 2554, 3331, 4108, 4885, 5662, 1439 and so on. They
                // fall on both sides of the 4096-byte buffers, so writes have to be split and
                // joined across buffer borders.
                step = step % 5000 + 777;
                if (fProgress) fProgress->ProgressChanged(SInt64(at), SInt64(fData.size()));
            }
        } while (fEndless);
        // The writes above pass false as their last argument, so a partly filled buffer may still
        // be held back. It has to go out before the end-of-data mark, or the reader would miss the
        // tail.
        fQueues->FlushWriteBuffer();
        fQueues->WriteEOD();
        return 0;
    }

private:
    Bytes fData;
    bool fEndless;
};

// Inverts every byte; fails with its code once it has passed failAfter bytes.
class Inverter : public CMediaEncoder {
public:
    // The default of -1 switches the failure off; a limit of 0 or more makes it fail.
    explicit Inverter(long failAfter = -1, SInt32 code = 0) : fFailAfter(failAfter), fCode(code) {}
    OSStatus EncodeSelf() override {
        unsigned char chunk[3000];
        long passed = 0;
        for (;;) {
            long n = sizeof chunk;
            // The count works both ways: it asks for a full chunk and comes back as the bytes
            // received. The last bytes can arrive in the same call that reports the end, so they
            // are written before the end is acted on.
            long ended = fSrc->ReadData(chunk, n);
            for (long i = 0; i < n; ++i)
                chunk[i] = static_cast<unsigned char>(~chunk[i]);
            passed += n;
            // The chunk that crosses the limit is not passed on. With a limit of 50000 and full
            // chunks of 3000, the seventeenth brings the total to 51000 and fails, after 48000
            // bytes were written. The neighbouring stages get no word of it from here.
            if (fFailAfter >= 0 && passed > fFailAfter) return fCode;
            if (n > 0) fDst->WriteData(chunk, n, kMediaBufferMPEGVideo, false);
            if (ended) {
                // Set just on the path that has seen the end of the input; the failure return
                // leaves it alone.
                fDone = true;
                return 0;
            }
        }
    }

private:
    long fFailAfter;
    SInt32 fCode;
};

// The bytes arrive on the consumer's thread and are stored without a lock, so tests look at them
// after Wait has returned.
class Collector : public CMediaConverterDataConsumer {
public:
    void ConsumeData(const void* data, SInt32 length) override {
        const auto* bytes = static_cast<const unsigned char*>(data);
        received.insert(received.end(), bytes, bytes + length);
    }
    Bytes received;
};

// Cancels as the user's cancel button does, once the test says so.
class CancellingIndicator : public CProgressIndicator {
public:
    void SetProgress(long amount) override { shown.push_back(amount); }
    // Cancelling travels as an exception carrying userCanceledErr, which CodeOf in Wait turns back
    // into a code.
    void CheckCancelCondition() override {
        if (cancel) LException::Throw(userCanceledErr);
    }
    // Atomic because a second thread sets it while the pass is being waited for.
    std::atomic<bool> cancel{false};
    std::vector<long> shown;
};

// Keeps the notes posted instead of showing them.
class RecordingMessenger : public CMessenger {
public:
    RecordingMessenger() : CMessenger(128, 128) {}
    short PostMessageInternal(short listID, short index) override {
        // The parameters are filled in at once, since UMessenger holds them in shared slots that a
        // later message could overwrite.
        notes.push_back(TCFString(listID, index).PlugParams(UMessenger::Param(0), UMessenger::Param(1),
                                                            UMessenger::Param(2), UMessenger::Param(3)));
        return 0;
    }
    std::vector<TCFString> notes;
};

std::string UTF8(const TCFString& text) {
    char out[1024];
    // One byte is held back from the length passed, because the buffer is then read as a
    // zero-terminated string.
    text.UTF8(sizeof out - 1, out);
    return out;
}

class Pipeline : public ScratchFolderTest {
protected:
    Pipeline() : ScratchFolderTest("kavor-pipeline") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Init is called before each test in the same process, so besides noErr the parameter
        // error -50 is accepted too.
        OSStatus err = LXThread::Init();
        ASSERT_TRUE(err == noErr || err == -50);
        // Only the main thread may be alive here; a stage left over from an earlier test would
        // disturb this one.
        ASSERT_EQ(LiveThreads(), 1);
    }

    void TearDown() override {
        // An expectation rather than an assertion, so that the base class still tears down when a
        // stage hangs.
        EXPECT_TRUE(WaitForStageThreadsToEnd()) << "stages left running";
        ScratchFolderTest::TearDown();
    }

    // producer -> inverter -> consumer, in queues of small buffers.
    void BuildChain(CMediaConverter& converter, CMediaProducer* producer, CMediaEncoder* encoder,
                    CMediaConverterDataConsumer* sink) {
        // All stages are added and all queues connected before the first one starts, because a
        // started thread uses its queues right away. The supervisor and progress handler come from
        // the converter, and the tests open the pass before calling this.
        auto* consumer = new CMediaConsumerCallback(sink);
        for (CMediaThread* stage : {static_cast<CMediaThread*>(producer), static_cast<CMediaThread*>(encoder),
                                    static_cast<CMediaThread*>(consumer)})
            converter.AddStage(stage);
        CMediaConverterSupervisor* supervisor = converter.GetSupervisor();
        // The two pairs hold 16384 and 6144 bytes, less than the larger streams sent through them,
        // so writers really have to wait for readers.
        CMediaEncoderBufferQueues* first = supervisor->MakeNewQueue(4096, 4, kMediaBufferMPEGVideo);
        CMediaEncoderBufferQueues* second = supervisor->MakeNewQueue(2048, 3, kMediaBufferMPEGVideo);
        producer->SetQueues(first);
        // The producer alone reports progress, so it is measured in source bytes handed out, not
        // in bytes consumed.
        producer->SetProgressHandler(converter.GetProgressHandler());
        encoder->SetSrcQueues(first);
        encoder->SetDstQueues(second);
        consumer->SetQueues(second);
        for (CMediaThread* stage : {static_cast<CMediaThread*>(producer), static_cast<CMediaThread*>(encoder),
                                    static_cast<CMediaThread*>(consumer)})
            converter.StartStage(stage);
    }

    static SInt32 Wait(CMediaConverter& converter) {
        Watchdog watchdog(60, kPassTooLong);
        // CodeOf catches what the wait throws, so Cleanup runs after a failure as well, still
        // under the watchdog's 60 seconds. A pass that ends normally gives 0.
        SInt32 code = CodeOf([&] { converter.WaitForCompletion(); });
        converter.Cleanup();
        return code;
    }
};

TEST_F(Pipeline, BuffersReadWhatWasWrittenAndCountDown) {
    CMediaEncoderBuffer buffer(kMediaBufferPCM, 8);
    const unsigned char in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The buffer has room for 8 of the 10 bytes and reports how many it took. Reading 3 leaves 5,
    // skipping 2 through a null pointer leaves 3, and the last request for 4 returns those 3,
    // beginning with the value 6.
    EXPECT_EQ(buffer.Write(in, 10), 8);
    unsigned char out[4] = {};
    EXPECT_EQ(buffer.Read(out, 3), 3);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(buffer.GetBytesLeft(), 5);
    // Peek shows the next unread byte without consuming it; the count of 5 still stands for the
    // reads that follow.
    EXPECT_EQ(buffer.Peek()[0], 4);
    EXPECT_EQ(buffer.Read(nullptr, 2), 2); // skipped, still counted
    EXPECT_EQ(buffer.Read(out, 4), 3);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(buffer.GetBytesLeft(), 0);
}

TEST_F(Pipeline, ReadDataStopsAtTheEndOfDataAndFreesItsBuffers) {
    CMediaEncoderBufferQueues queues(4, 3, kMediaBufferAudio);
    long n = 0;
    EXPECT_EQ(queues.ReadData(nullptr, n), 0); // nothing wanted, nothing taken
    EXPECT_FALSE(queues.IsFull());
    const unsigned char in[6] = {1, 2, 3, 4, 5, 6};
    // Six bytes fill one 4-byte buffer and half of another, and the end-of-data mark occupies the
    // third, so all three buffers are in use before the read.
    queues.WriteData(in, 6, kMediaBufferAudio, true);
    queues.WriteEOD();
    unsigned char out[16] = {};
    n = 16;
    // 16 bytes are wanted and 6 exist; the end-of-data mark is what lets the read return short
    // instead of waiting for more.
    EXPECT_EQ(queues.ReadData(out, n), 1);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(out[5], 6);
    // Every buffer, the end-of-data one too, is free again.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(queues.GetFreeBuffer(), nullptr);
    // Full means that no free buffer is left, which holds here because the loop has just taken all
    // three.
    EXPECT_TRUE(queues.IsFull());
}

TEST_F(Pipeline, ATeeCopiesTheStreamFromItsOffsetAndADummyPairOnlyTees) {
    // The old content is 22 bytes long and the result 18, so the check also shows that the file is
    // cut off after the new data.
    WriteFile("tee", "KEEPTHIS-and-this-goes");
    TFSSpec spec(Path("tee").c_str());
    {
        // The inner scope destroys the pair before the file is read back. The 10 bytes exceed its
        // two 4-byte buffers and nobody reads, so a pair that really queued them would have to
        // wait.
        CMediaEncoderBufferQueues queues(4, 2, kMediaBufferMPEGVideo, &spec, 8);
        queues.SetIsDummyQueue(true);
        queues.WriteData("abcdefghij", 10, kMediaBufferMPEGVideo, true);
        EXPECT_TRUE(queues.IsEmpty()); // nothing passed on
    }
    EXPECT_EQ(ReadFile("tee"), "KEEPTHISabcdefghij");
    CMediaEncoderBufferQueues quiet(4, 2, kMediaBufferMPEGVideo);
    quiet.SetIsDummyQueue(true);
    quiet.WriteData("abc", 3, kMediaBufferMPEGVideo, true);
    EXPECT_TRUE(quiet.IsEmpty());
}

TEST_F(Pipeline, ASupervisorRegistersThirtyOneQueuePairs) {
    CMediaConverterSupervisor supervisor(nullptr);
    for (int i = 0; i < CMediaConverterSupervisor::kMaxQueues; ++i)
        supervisor.MakeNewQueue(16, 1, kMediaBufferPCM);
    // One pair beyond the limit is still handed out but not registered, so the caller owns it and
    // has to delete it.
    std::unique_ptr<CMediaEncoderBufferQueues> extra(supervisor.MakeNewQueue(16, 1, kMediaBufferPCM));
    EXPECT_NE(extra, nullptr);
    EXPECT_EQ(supervisor.GetQueueCount(), CMediaConverterSupervisor::kMaxQueues);
}

TEST_F(Pipeline, ProgressIsScaledAndZeroWithoutATotal) {
    CMediaConverterProgressHandler progress(1000);
    // Both numbers are beyond 32 bits, so the scaling to 1000 must be done in 64-bit arithmetic;
    // half of the total gives 500.
    progress.ProgressChanged(3000000000LL, 6000000000LL);
    EXPECT_EQ(progress.GetValue(), 500);
    progress.ProgressChanged(5, 0);
    EXPECT_EQ(progress.GetValue(), 0);
}

TEST_F(Pipeline, APassRunsItsStagesToTheEnd) {
    CApplication application;
    CancellingIndicator indicator;
    Bytes data = Pattern(200000);
    CMediaConverter converter;
    // The indicator is set, with 100 as its starting amount, before the pass opens with a scale of
    // 1000. The largest amount it may be shown is thus 1100, the bound checked at the end.
    converter.SetProgressIndicator(&indicator, 100);
    converter.OpenPass(1000);
    Collector sink;
    BuildChain(converter, new PatternProducer(data), new Inverter, &sink);
    EXPECT_EQ(Wait(converter), 0);
    ASSERT_EQ(sink.received.size(), data.size());
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(sink.received[i], static_cast<unsigned char>(~data[i])) << i;
    ASSERT_FALSE(indicator.shown.empty());
    EXPECT_LE(indicator.shown.back(), 1100);
}

TEST_F(Pipeline, AStageThatFailsEndsThePassWithItsCode) {
    CMediaConverter converter;
    converter.OpenPass(100);
    Collector sink;
    // The producer would fill its queue and wait; the consumer waits for data.
    BuildChain(converter, new PatternProducer(Pattern(500000)), new Inverter(50000, -18774), &sink);
    EXPECT_EQ(Wait(converter), -18774);
    EXPECT_LT(sink.received.size(), 500000u);
}

// A multiplexed source that ends inside a packet is named to the user, and
// the pass then fails silently.
TEST_F(Pipeline, ASourceThatEndsEarlyIsNamedToTheUser) {
    short resources = -1;
    // The text of the note comes from a string list in the program's resources, so the file must
    // be open while the pass fails.
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                     &resources),
              noErr);
    WriteFile("Holiday tape.mpg", "packs");
    // It is never passed to the converter; its existence is enough for the note to reach it.
    RecordingMessenger messenger;
    CMediaConverter converter;
    converter.SetDemuxedSourceSpec(TFSSpec(Path("Holiday tape.mpg").c_str()));
    converter.OpenPass(100);
    Collector sink;
    BuildChain(converter, new PatternProducer(Pattern(200000)), new Inverter(50000, -18770), &sink);
    // The stage's own code is replaced by 1 once the user has been told, so that no second message
    // follows.
    EXPECT_EQ(Wait(converter), 1);
    CloseResFile(resources);
    ASSERT_EQ(messenger.notes.size(), 1u);
    const std::string note = UTF8(messenger.notes[0]);
    EXPECT_NE(note.find("“Holiday tape.mpg” ended before"), std::string::npos) << note;
    // A caret left in the text would be a placeholder that no parameter filled.
    EXPECT_EQ(note.find('^'), std::string::npos) << note;
}

TEST_F(Pipeline, ACancelEndsEveryStage) {
    CApplication application;
    CancellingIndicator indicator;
    CMediaConverter converter;
    converter.SetProgressIndicator(&indicator);
    converter.OpenPass(100);
    Collector sink;
    // The endless producer keeps the pass from finishing by itself, so the cancel is the one thing
    // that can end it.
    BuildChain(converter, new PatternProducer(Pattern(10000), true), new Inverter, &sink);
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        indicator.cancel = true;
    });
    EXPECT_EQ(Wait(converter), userCanceledErr);
    user.join();
}

void TerminateOnSignal(int) {
    if (gApplication) gApplication->Terminate();
}

// The program's loop without its windows: each pass waits on the main
// context, where the quit signals arrive.
class SignalLoopApplication : public CApplication {
public:
    // A sleep of 0 polls without blocking. The event itself is ignored; the call matters because
    // it serves the main context.
    void Process1Event() override {
        EventRecord event;
        WaitNextEvent(everyEvent, &event, 0, nullptr);
        CApplication::Process1Event();
    }
};

TEST_F(Pipeline, AQuitSignalEndsThePass) {
    SignalLoopApplication application;
    QuitSignals::Install();
    // The handler must be in place before the signal is sent, since SIGTERM's default action would
    // end the whole test process.
    QuitSignals::SetHandler(TerminateOnSignal);
    CMediaConverter converter;
    converter.OpenPass(100);
    Collector sink;
    BuildChain(converter, new PatternProducer(Pattern(10000), true), new Inverter, &sink);
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGTERM);
    });
    // A quit ends the pass with the same code as the cancel button, so callers need not tell the
    // two apart.
    EXPECT_EQ(Wait(converter), userCanceledErr);
    signaller.join();
    // The handler is cleared and the signal handling removed so that later tests do not run with
    // them.
    QuitSignals::SetHandler(nullptr);
    QuitSignals::Remove();
}

} // namespace
