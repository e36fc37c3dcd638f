// Blocks of bytes, file aliases and volume aliases kept as resources of a
// file: the preferences, image files and disc documents keep records this
// way. SaveAsResource and GetAResource leave the current resource file as
// they found it, also when they fail.
#pragma once

#include "files/aliases/Aliases.h"
#include "src/foundation/files/CResFile.h"

class UResource {
public:
    // Opens the file read-write when it is closed (and closes it again);
    // reuses resource (type, id), grown to length when smaller, or adds it.
    static void SaveAsResource(CResFile& file, void* data, long length, unsigned long type, short id,
                               const unsigned char* name);
    // The same on the file named, which is made (creator and type 0) with a
    // resource map when it has none.
    static void SaveAsResource(const TFSSpec& spec, void* data, long length, unsigned long type, short id,
                               const unsigned char* name);
    // Clears length bytes of buffer, then copies up to length bytes of the
    // resource of that file alone. A closed file with a resource fork is
    // opened read-only and stays open. False when the resource is missing or
    // anything fails, unless mustExist, which throws (-192 when the file
    // cannot be opened).
    static bool GetAResource(CResFile& file, void* buffer, long length, unsigned long type, short id,
                             unsigned char mustExist);
    static bool GetAResource(const TFSSpec& spec, void* buffer, long length, unsigned long type, short id,
                             unsigned char mustExist);

    // On the current resource file: replaces resource (type, id) by the
    // handle, which then belongs to the file. Answers the status.
    static OSErr SaveResource(char** handle, unsigned long type, short id);
    // On the current resource file: adds a named 'STR ' (a length-prefixed
    // string); throws what the Resource Manager answers.
    static void AddNamedString(short id, const char* name, const char* text);
    // Stores an alias of the existing file (-43 when missing) as 'alis' id.
    static void SaveFileAlias(const TFSSpec& file, short id);
    static void SaveVolumeAlias(short volume, short id);
    // The volume of 'alis' id of the current file; 0 when it is missing or
    // cannot be resolved.
    static short ResolveVolumeAlias(short id);
    static short ResolveVolumeAlias(AliasRecord** alias);
};
