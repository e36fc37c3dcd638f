// The Sound Manager calls of sampled-sound playback: channels that take
// commands in order on a thread of their own, as a sound device does, and
// call back the program when they reach a callback command. Samples go to
// the session's sound server (the default output), or to a memory output
// that tests install (MemorySoundOutput.h) or that the environment variable
// KAVOR_SOUND_OUTPUT=memory selects, so no sound device is ever needed.
#pragma once

#include "base/MacTypes.h"

struct ComponentRecord;

struct SndChannel;
using SndChannelPtr = SndChannel*;

struct SndCommand {
    unsigned short cmd;
    short param1;
    long param2;
};

// Called on the channel's own thread when it reaches a callback command.
using SndCallBackProcPtr = void (*)(SndChannelPtr channel, SndCommand* command);
using SndCallBackUPP = SndCallBackProcPtr;

SndCallBackUPP NewSndCallBackUPP(SndCallBackProcPtr routine);
void DisposeSndCallBackUPP(SndCallBackUPP routine);

enum : unsigned short {
    quietCmd = 3,     // stops the sound being played
    flushCmd = 4,     // drops the commands still queued
    pauseCmd = 11,    // holds the queue where it stands
    resumeCmd = 12,   // goes on after a pause
    callBackCmd = 13, // calls the channel's routine with the command
    bufferCmd = 81    // plays the sound header in param2
};

enum : short {
    sampledSynth = 5,            // the sampled-sound synthesizer
    kUseOptionalOutputDevice = -1 // init names the output component
};

enum : UInt8 { stdSH = 0x00, extSH = 0xFF };

enum : OSErr {
    badChannel = -205,
    badFormat = -206,
    notEnoughHardwareErr = -201,
    queueFull = -203
};

// The extended sound header: 16-bit (or 8-bit) interleaved big-endian
// samples, numFrames frames of numChannels channels each. The samples lie at
// samplePtr, or right after the header when it is null.
struct ExtSoundHeader {
    Ptr samplePtr;
    UInt32 numChannels;
    UInt32 sampleRate; // unsigned 16.16 fixed point
    UInt32 loopStart;
    UInt32 loopEnd;
    UInt8 encode; // extSH
    UInt8 baseFrequency;
    UInt32 numFrames;
    UInt8 AIFFSampleRate[10];
    UInt32 markerChunk;
    UInt32 instrumentChunks;
    UInt32 AESRecording;
    UInt16 sampleSize; // bits
    UInt16 futureUse1;
    UInt32 futureUse2;
    UInt32 futureUse3;
    UInt32 futureUse4;
    UInt8 sampleArea[1];
};

struct SCStatus {
    UInt32 scStartTime;
    UInt32 scEndTime;
    UInt32 scCurrentTime;
    Boolean scChannelBusy; // a command is queued or playing
    Boolean scChannelDisposed;
    Boolean scChannelPaused;
    Boolean scUnused;
    UInt32 scChannelAttributes;
    SInt32 scCPULoad;
};

// synth sampledSynth with init 0 opens the default output; synth
// kUseOptionalOutputDevice with init a Component ('sdev') opens that one.
OSErr SndNewChannel(SndChannelPtr* channel, short synth, long init, SndCallBackUPP userRoutine);
// Stops the sound, drops what is queued and waits for the channel's thread to end.
OSErr SndDisposeChannel(SndChannelPtr channel, Boolean quietNow);
// Queues a command behind the others (queueFull with noWait when 128 wait).
OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, Boolean noWait);
// Carries out quiet, flush, pause and resume at once. Quiet stops the sound
// and what was queued before it plays nothing. Flush drops the queue as well
// and, called from another thread, returns once the channel's thread has
// finished the command or callback in progress, so nothing of the old queue
// runs after it.
OSErr SndDoImmediate(SndChannelPtr channel, const SndCommand* command);
OSErr SndChannelStatus(SndChannelPtr channel, short length, SCStatus* status);
