// Each channel runs its commands in order on a thread of its own, the way a
// sound device works through its queue: buffers play, callbacks call the
// program, and a pause holds the queue. quiet, flush, pause and resume are
// carried out at once by the caller. After quiet or flush nothing plays
// until the next command is queued: the buffers still in the queue or in
// progress then pass silently, so a stop never waits for them to sound.
#include "base/MacErrors.h"
#include "sound/MemorySoundOutput.h"
#include "sound/Sound.h"
#include "sound/SoundOutput.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr size_t kQueueCapacity = 128;

std::atomic<MemorySoundOutput*> sInstalled{nullptr};

class MemoryChannelOutput : public SoundOutput {
public:
    explicit MemoryChannelOutput(MemorySoundOutput* memory) : fMemory(memory) {}
    bool Play(const UInt8* bytes, long count, const SoundFormat&, const std::atomic<bool>& interrupted) override {
        return fMemory->Play(bytes, count, interrupted);
    }
    void Record(unsigned short cmd, short param1, long param2) override { fMemory->Record(cmd, param1, param2); }
    void Interrupt() override { fMemory->Interrupt(); }

private:
    MemorySoundOutput* fMemory;
};

MemorySoundOutput* ChosenMemoryOutput() {
    if (MemorySoundOutput* installed = sInstalled.load()) return installed;
    const char* choice = std::getenv("KAVOR_SOUND_OUTPUT");
    if (choice && std::strcmp(choice, "memory") == 0) {
        static MemorySoundOutput sEnvironmentOutput;
        return &sEnvironmentOutput;
    }
    return nullptr;
}

long SampleBytes(const ExtSoundHeader& header) {
    return long(header.numFrames) * long(header.numChannels) * (header.sampleSize / 8);
}

} // namespace

void UseMemorySoundOutput(MemorySoundOutput* output) {
    sInstalled.store(output);
}

std::unique_ptr<SoundOutput> MakeSoundOutput(ComponentRecord* component) {
    if (MemorySoundOutput* memory = ChosenMemoryOutput()) {
        memory->ChannelOpened(component);
        return std::make_unique<MemoryChannelOutput>(memory);
    }
    return MakePulseSoundOutput();
}

struct SndChannel {
    std::mutex lock;
    std::condition_variable wake; // a command, a resume or the end
    std::condition_variable idle; // the command in progress is done
    std::deque<SndCommand> queue;
    bool inProgress = false;
    bool paused = false;
    bool closing = false;
    std::atomic<bool> interrupted{false};
    SndCallBackUPP routine = nullptr;
    std::unique_ptr<SoundOutput> output;
    std::thread thread;

    void Run();
    void Execute(SndCommand& command);
    // Under lock: waits until no command is in progress, unless called from
    // the channel's own thread (a callback), which would wait for itself.
    void WaitForIdle(std::unique_lock<std::mutex>& held);
};

void SndChannel::Run() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        wake.wait(held, [&] { return closing || (!paused && !queue.empty()); });
        if (closing) break;
        SndCommand command = queue.front();
        queue.pop_front();
        inProgress = true;
        held.unlock();
        Execute(command);
        held.lock();
        inProgress = false;
        idle.notify_all();
    }
    idle.notify_all();
}

void SndChannel::Execute(SndCommand& command) {
    if (command.cmd == bufferCmd) {
        const auto* header = reinterpret_cast<const ExtSoundHeader*>(command.param2);
        const UInt8* samples = header->samplePtr ? reinterpret_cast<const UInt8*>(header->samplePtr)
                                                 : header->sampleArea;
        SoundFormat format{int(header->numChannels), int(header->sampleSize), header->sampleRate >> 16};
        if (!interrupted.load()) output->Play(samples, SampleBytes(*header), format, interrupted);
    } else if (command.cmd == callBackCmd) {
        output->Record(command.cmd, command.param1, command.param2);
        if (routine) routine(this, &command);
    }
}

void SndChannel::WaitForIdle(std::unique_lock<std::mutex>& held) {
    if (std::this_thread::get_id() == thread.get_id()) return;
    idle.wait(held, [&] { return !inProgress || closing; });
}

SndCallBackUPP NewSndCallBackUPP(SndCallBackProcPtr routine) {
    return routine;
}

void DisposeSndCallBackUPP(SndCallBackUPP) {}

OSErr SndNewChannel(SndChannelPtr* channel, short synth, long init, SndCallBackUPP userRoutine) {
    if (!channel) return paramErr;
    ComponentRecord* component = nullptr;
    if (synth == kUseOptionalOutputDevice)
        component = reinterpret_cast<ComponentRecord*>(init);
    else if (synth != sampledSynth)
        return badChannel;
    auto* made = new (std::nothrow) SndChannel;
    if (!made) return memFullErr;
    made->routine = userRoutine;
    made->output = MakeSoundOutput(component);
    if (!made->output->Reachable()) {
        delete made;
        return notEnoughHardwareErr;
    }
    try {
        made->thread = std::thread([made] { made->Run(); });
    } catch (...) {
        delete made;
        return notEnoughHardwareErr;
    }
    *channel = made;
    return noErr;
}

OSErr SndDisposeChannel(SndChannelPtr channel, Boolean quietNow) {
    if (!channel) return badChannel;
    {
        std::unique_lock<std::mutex> held(channel->lock);
        // Without quiet, what is queued plays out first; a paused channel
        // would never get there.
        if (!quietNow && !channel->paused)
            channel->idle.wait(held, [&] { return channel->queue.empty() && !channel->inProgress; });
        channel->closing = true;
        channel->queue.clear();
        channel->interrupted.store(true);
        channel->wake.notify_all();
    }
    channel->output->Interrupt();
    if (std::this_thread::get_id() == channel->thread.get_id())
        channel->thread.detach();
    else
        channel->thread.join();
    delete channel;
    return noErr;
}

OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, Boolean noWait) {
    if (!channel || !command) return badChannel;
    if (command->cmd == bufferCmd) {
        const auto* header = reinterpret_cast<const ExtSoundHeader*>(command->param2);
        if (!header || header->encode != extSH || (header->sampleSize != 8 && header->sampleSize != 16) ||
            header->numChannels < 1 || header->numChannels > 2)
            return badFormat;
    }
    std::unique_lock<std::mutex> held(channel->lock);
    if (channel->queue.size() >= kQueueCapacity) {
        // The channel's own thread (a callback) would wait for itself.
        if (noWait || std::this_thread::get_id() == channel->thread.get_id()) return queueFull;
        channel->idle.wait(held, [&] { return channel->queue.size() < kQueueCapacity || channel->closing; });
    }
    if (channel->closing) return badChannel;
    channel->interrupted.store(false);
    channel->queue.push_back(*command);
    channel->wake.notify_all();
    return noErr;
}

OSErr SndDoImmediate(SndChannelPtr channel, const SndCommand* command) {
    if (!channel || !command) return badChannel;
    std::unique_lock<std::mutex> held(channel->lock);
    switch (command->cmd) {
    case quietCmd:
        channel->interrupted.store(true);
        channel->output->Interrupt();
        break;
    case flushCmd:
        channel->queue.clear();
        channel->interrupted.store(true);
        channel->output->Interrupt();
        channel->WaitForIdle(held);
        channel->output->Flush();
        break;
    case pauseCmd:
        channel->paused = true;
        break;
    case resumeCmd:
        channel->paused = false;
        channel->wake.notify_all();
        break;
    default:
        return paramErr;
    }
    channel->output->Record(command->cmd, command->param1, command->param2);
    return noErr;
}

OSErr SndChannelStatus(SndChannelPtr channel, short length, SCStatus* status) {
    if (!channel || !status || length < short(sizeof(SCStatus))) return paramErr;
    std::lock_guard<std::mutex> held(channel->lock);
    *status = SCStatus{};
    status->scChannelBusy = channel->inProgress || !channel->queue.empty();
    status->scChannelPaused = channel->paused;
    return noErr;
}
