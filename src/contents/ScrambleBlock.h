// The CD-ROM sector scrambler of ECMA-130 over raw 2352-byte sectors. The
// operation is its own inverse: one call scrambles a plain sector and
// descrambles a scrambled one. The sync (bytes 0-11) is never changed.
#pragma once

// A cleared 2352-byte block whose bytes 12-2351 hold the scrambler sequence;
// null when memory is short. The caller owns it (delete[]).
char* CreateScrambler();

void ScrambleBlock(char* sector);
void ScrambleBlocks(char* sectors, long count);
