// The kinds of sound file as lists show them: items of one string list.
#pragma once

constexpr short kSoundFileKinds = 241;
constexpr short kAIFFKind = 1;
constexpr short kSD2Kind = 2;
// "^0" stands for the name of the file that holds the region.
constexpr short kSD2RegionKind = 3;
constexpr short kMP3Kind = 4;
