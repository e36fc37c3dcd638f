// Movie import components ('eat '): the importer of System 7 sound files
// ('sfil') turns the first 'snd ' resource of the file's resource fork into a
// sound track of the movie.
#pragma once

#include "quicktime/Movies.h"

enum : long { movieImportCreateTrack = 1 };
enum : OSErr { noMovieFound = -2048 };

// Reads the file into a new sound track of theMovie. The 'snd ' resource may
// be of format 1 or 2, with a standard, extended or compressed sound header
// (8-bit offset binary, 16-bit, MACE 3:1 and 6:1, IMA 4:1). resNotFound
// without a 'snd ' resource, badFormat (-206) for one this importer cannot
// read; every offset and length is checked against the resource.
OSErr MovieImportFile(ComponentInstance ci, const FSSpec* theFile, Movie theMovie, Track targetTrack,
                      Track* usedTrack, TimeValue atTime, TimeValue* addedDuration, long inFlags, long* outFlags);
