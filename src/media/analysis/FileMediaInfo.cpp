/*
 * Converts between clock-style times and 90 kHz ticks, with whole-number division dropping
 * fractions.
 */
#include "src/media/analysis/FileMediaInfo.h"

SInt64 HMSFToDuration(HMSF time, long frameRate) {
    // At 25 frames per second (1638400), 12 frames give 43200 ticks; a zero rate drops the frames.
    const SInt64 frames = frameRate ? SInt64(time.frames) * 90000 * 65536 / frameRate : 0;
    return SInt64(time.hours) * 324000000 + SInt64(time.minutes) * 5400000 + SInt64(time.seconds) * 90000 + frames;
}

HMSF DurationToHMSF(SInt64 duration, long frameRate) {
    if (frameRate == 0) frameRate = 30 << 16;
    HMSF time;
    time.hours = UInt8(duration / 324000000);
    SInt64 rest = duration % 324000000;
    time.minutes = UInt8(rest / 5400000);
    rest %= 5400000;
    time.seconds = UInt8(rest / 90000);
    rest %= 90000;
    time.frames = UInt8(rest * frameRate / 90000 / 65536);
    return time;
}
