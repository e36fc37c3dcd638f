// Operations on files and folders named by TFSSpec that do not open them:
// catalog information, fork lengths, aliases, listings, making, renaming and
// deleting, unique and temporary names, Finder order, the Trash test, and a
// few volume queries. Failures are thrown as LException with the platform's
// status unless an operation says it answers a status instead.
#pragma once

#include "files/Files.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"

#include <vector>

class UFSSpec {
public:
    // -43 for a missing item.
    static void GetCatalogInfo(const TFSSpec& spec, FSCatalogInfo& info, unsigned long bitmap);
    // 'MACS' and 'fold' for a folder; -43 for a missing item.
    static void GetCreatorAndType(const TFSSpec& spec, unsigned long& creator, unsigned long& type);
    // 0 for a missing item, a folder, or when the catalog cannot be read.
    static Int64 GetLength(const TFSSpec& spec, unsigned char resourceFork);
    // The target of an alias file (of the end of a chain); anything else,
    // also a missing item, as it is.
    static TFSSpec ResolveAlias(const TFSSpec& spec);
    // Appends the items of the folder in the file system's order; answers the
    // status (0 for a missing folder, with nothing appended).
    static OSErr GetFolderContents(const TFSSpec& folder, std::vector<TFSSpec>& items, bool filesOnly);
    static TFSSpec Rename(const TFSSpec& spec, const TCFString& newName);
    // Throws a failure to save the file: errFSNameTooLong, for a name too long
    // to keep beside it what the file holds besides its data, with words that
    // name the file.
    [[noreturn]] static void FailSaving(OSErr err, const TFSSpec& spec);
    // Throws the deletion's failure only when failOnError; a missing item
    // always throws -43.
    static void Delete(const TFSSpec& spec, bool failOnError);
    static void CreateFile(const TFSSpec& spec, unsigned long creator, unsigned long type);
    // The reference becomes the new folder; answers its directory id.
    static unsigned long CreateFolder(TFSSpec& spec);
    // The reference itself when nothing has its name; else the first free of
    // "base[1].ext" to "base[9999].ext" in the same folder (-50 when none).
    static TFSSpec MakeUniqueName(const TFSSpec& spec);
    // A free, unguessable name in the user's private temporary-items folder
    // of the volume.
    static TFSSpec TempFileSpec(short volume);
    // By name in Finder order.
    static void SortTFSSpecs(std::vector<TFSSpec>& specs);
    // Whether the item lies in the user's Trash (or is it).
    static bool ItemIsInTrash(const TFSSpec& spec);

    // Flushes every volume; answers the status that ended the visit (nsvErr
    // past the last volume).
    static OSErr FlushAllVolumes();
    static bool IsRemote(short volume);
    static bool IsShared(short volume);
};
