// Plain-text listings of an ISO tree, appended to a memory handle: the whole
// tree with the names its items will carry on the disc, only the items whose
// names had to change, or the file layout. Lines end with a carriage return;
// each level indents by one tab. " <- " separates the disc name from the
// item's own name when they differ; " !!!" marks a name that is not a valid
// Joliet name.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/iso/tISO9660Node.h"

class CISOBuilder;
class CISOLayout;

// What the listing of one directory hands down to the next.
struct tExportParams {
    CISOBuilder* builder;
    char** text;
    tISO9660Node node;
    Str255 line;
    Str255 isoName;
    bool ownNames;     // naming 2 or 3: the items' own names are the disc names
    bool compareNames; // naming 0 or 1: ISO names are compared with the own names
    bool checkJoliet;  // naming 3
};

class UISOBuilder {
public:
    // The whole tree; nothing without a tree.
    static void ExportText(char** text, CISOBuilder& builder);
    // One directory's lines and those of its subdirectories; gives the
    // directory's level.
    static long ExportDirectory(UInt32 dirID, tExportParams& params);
    // Only the lines that carry a marker, with the directories on their way;
    // an empty handle when nothing changed.
    static void ExportChangedNames(char** text, CISOBuilder& builder);
    // Gives the number of changed lines written for the subtree.
    static long ExportDirectoryChangedNames(UInt32 dirID, tExportParams& params);
    // One line per file of the layout, its full path; padding is left out.
    // Gives the number of items.
    static long ExportLayout(char** text, CISOLayout& layout);
    // Under Joliet naming, tells the user how many names are not valid
    // Joliet names and, when asked, saves the changed-names listing as a
    // text file. Gives the alert's answer, or 0 after saving (and when
    // there is nothing to tell).
    static short ReportBadJolietNames(CISOBuilder& builder);
};

// Appends the line with carriage returns inside it as spaces, then a carriage
// return.
void OutString(char** text, unsigned char* line);
void AddTabs(unsigned char* line, short count);
void ReplaceCarriageReturns(unsigned char* line);
