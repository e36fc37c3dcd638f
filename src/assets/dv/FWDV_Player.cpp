#include "src/assets/dv/FWDV_Player.h"

#include "firewire/DVSoundDecoder.h"

#include <cstddef>
#include <cstring>

namespace {

// Enough for a quarter second ahead; more means the sound lags the tape, and
// the frame's sound is dropped instead.
constexpr size_t kMostQueuedBuffers = 8;

} // namespace

FWDV_Player::FWDV_Player(FWDV_Converter& converter, BlitMode mode, SInt64 videoDelayNanos)
    : fConverter(converter), fVideoDelay(videoDelayNanos),
      fVideoStart(LXTimeStamp::CurrentTime().Nanos() + videoDelayNanos), fMode(mode) {}

// The channel goes first: its thread may still be counting a buffer.
FWDV_Player::~FWDV_Player() {
    if (fChannel) SndDisposeChannel(fChannel, true);
}

// The first frame after a start sets the time from which pictures are due.
int FWDV_Player::ReceiveDataPacket(const FWDV_Converter::packet& data, FWDV_Converter::PacketKind kind) {
    if (fStatus != 0) return fStatus;
    if (!fStarted) {
        fVideoStart = LXTimeStamp(LXTimeStamp::CurrentTime().Nanos() + fVideoDelay);
        fConverter.ResetClocks(true);
        fStarted = true;
    }
    if (kind != FWDV_Converter::kPicture) PlaySound(data);
    return fConverter.EnqueueDataPacket(data, kind);
}

int FWDV_Player::DoFrame(const LXTimeStamp& deadline) {
    const double due = double(LXTimeStamp::CurrentTime().Nanos() - fLatency - fVideoStart.Nanos()) / 1e9;
    int result = fConverter.DequeueVideoFrame(0, due, 3, deadline, DrawOverlayStatic, this);
    if (result == 1) ++fShown;
    return result;
}

void FWDV_Player::Suspend() {
    fSuspended = true;
    FlushSound();
}

void FWDV_Player::Mute() {
    fMuted = true;
    FlushSound();
}

// A flush returns once the channel's thread is done with the buffer it
// plays, so every buffer may go.
void FWDV_Player::FlushSound() {
    if (!fChannel) return;
    SndCommand quiet{quietCmd, 0, 0}, flush{flushCmd, 0, 0};
    SndDoImmediate(fChannel, &flush);
    SndDoImmediate(fChannel, &quiet);
    fSoundBuffers.clear();
    fSoundPlayed = 0;
}

void FWDV_Player::SoundPlayed(SndChannelPtr, SndCommand* command) {
    reinterpret_cast<FWDV_Player*>(command->param2)->fSoundPlayed.fetch_add(1);
}

// Without a channel the preview goes on silent.
bool FWDV_Player::OpenSound() {
    if (fChannel) return true;
    if (fSoundFailed) return false;
    if (SndNewChannel(&fChannel, sampledSynth, 0, SoundPlayed) != noErr) {
        fChannel = nullptr;
        fSoundFailed = true;
    }
    return fChannel != nullptr;
}

void FWDV_Player::ReclaimPlayedSound() {
    long played = fSoundPlayed.exchange(0);
    while (played > 0 && !fSoundBuffers.empty()) {
        fSoundBuffers.pop_front();
        --played;
    }
}

void FWDV_Player::PlaySound(const FWDV_Converter::packet& data) {
    if (IsMuted() || !data || data->empty()) return;
    DVSoundDecoder::Sound sound;
    if (DVSoundDecoder::Decode(data->data(), int(data->size()), sound) != 0 || sound.samples.empty() ||
        sound.channels <= 0 || sound.rate <= 0 || !OpenSound())
        return;
    ReclaimPlayedSound();
    if (fSoundBuffers.size() >= kMostQueuedBuffers) return;
    const size_t headerBytes = offsetof(ExtSoundHeader, sampleArea);
    std::vector<UInt8>& buffer = fSoundBuffers.emplace_back(headerBytes + sound.samples.size() * 2);
    ExtSoundHeader header{};
    header.samplePtr = nullptr;
    header.numChannels = UInt32(sound.channels);
    header.sampleRate = UInt32(sound.rate) << 16;
    header.encode = extSH;
    header.numFrames = UInt32(sound.samples.size() / size_t(sound.channels));
    header.sampleSize = 16;
    std::memcpy(buffer.data(), &header, headerBytes);
    UInt8* out = buffer.data() + headerBytes;
    for (SInt16 sample : sound.samples) {
        *out++ = UInt8(UInt16(sample) >> 8);
        *out++ = UInt8(sample);
    }
    SndCommand play{bufferCmd, 0, long(buffer.data())};
    SndCommand played{callBackCmd, 0, long(this)};
    if (SndDoCommand(fChannel, &play, true) != noErr) {
        fSoundBuffers.pop_back();
        return;
    }
    SndDoCommand(fChannel, &played, false);
}
