// The icons of the entries of a file-system builder's tree, as the file list
// shows them: an Icon Services reference (the source item's own icon, or a
// generic one) and a classic icon suite (the program's own, loaded once).
// An entry is named by its directory id and its index there, index 0 being
// the directory itself.
#pragma once

#include "carbon/icons/IconServices.h"

class CISOBuilder;
struct tISO9660Node;

class UISOBuilderIcons {
public:
    // Loads the suites that are not loaded yet.
    static void LoadIcons();

    static bool NodeIsApplication(const tISO9660Node& node);
    // False when the builder cannot report the entry.
    static bool NodeIsApplication(CISOBuilder* builder, UInt32 directory, long index);

    // A reference the caller releases; null without Icon Services. invisible
    // receives whether the entry is invisible; label is left as it is.
    // application, when given, decides whether a file is an application.
    static IconRef GetNodeIconRef(CISOBuilder* builder, UInt32 directory, long index, SInt16* label,
                                  bool* invisible, const bool* application);
    // One of the class's suites (it keeps them); null when it is missing.
    static Handle GetNodeIcon(CISOBuilder* builder, UInt32 directory, long index, const bool* application);

    static Handle cVolumeIcon;
    static Handle cDirectoryIcon;
    static Handle cFileIcon;
    static Handle cApplicationIcon;
    static Handle cInvisibleDirectoryIcon;
    static Handle cInvisibleFileIcon;
    static Handle cInvisibleApplicationIcon;

private:
    static IconRef DiskItemIcon(const tISO9660Node& node);
};
