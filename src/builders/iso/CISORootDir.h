// The root of an ISO tree. Besides its entries it carries a node for itself
// (its subdirectory field points at the root), which holds the volume's name,
// dates, ISO name, Finder info and user flags.
#pragma once

#include "src/builders/iso/CISODir.h"

struct DInfo;

class CISORootDir : public CISODir {
public:
    // From a folder on a mounted volume.
    CISORootDir(const FSCatalogInfo& info, const FSSpec& spec, const TCFString& name);
    // Empty, made by program; folder info copied when given.
    CISORootDir(unsigned long created, unsigned long modified, const TCFString& name, const DInfo* folderInfo);
    // From a saved or imported node, copied as the root's own node; the node's
    // name is taken over (retained again).
    explicit CISORootDir(const tISONode& node);
    ~CISORootDir() override;

    OSErr Remove() override;
    OSErr GetFullPath(long index, TCFString& path, short flags) override;
    tISONode* GetNodePtr(long index) override;
    CISORootDir* GetRoot() override { return this; }
    OSErr SetUserFlags(long value, long index) override;
    OSErr GetUserFlags(long& value, long index) override;
    OSErr SetMacName(const TCFString& name, long index) override;
    OSErr GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) override;
    OSErr GetMacName(TCFString& name, long index) override;
    OSErr SetISOName(const unsigned char* name, const unsigned char* extension, long index) override;
    OSErr GetISOName(unsigned char* out, short flags, long index) override;
    void CreateISONames(short flags) override;
    // Its own node's record first, then the tree.
    void Save(CISOSaver& saver, char* buffer) override;

    tISONode& OwnNode() { return fOwnNode; }
    // The root is its own parent.
    long BuildParentFID(UInt8* fid, long location) override;
    long GetUDFDataLength() const { return fUDFDataLength; }
    void SetUDFPartStartBlock(long block) { fUDFPartStartBlock = block; }
    long GetUDFPartStartBlock() const { return fUDFPartStartBlock; }
    // Gives the next path-table number and counts on.
    long NextPathTableNum() { return fNextPathTableNum++; }

    tISONode fOwnNode;
    long fUDFPartStartBlock = 0;
    long fNextPathTableNum = 1;
    // Counters and a flag of the volume production.
    short fBuildCounter1 = 1;
    short fBuildCounter2 = 0;
    short fBuildCounter3 = 0;
    unsigned char fBuildFlag = 1;
    // Desktop files for a build: the empty pair unless told otherwise.
    unsigned char fUseEmptyDesktopFiles = 1;
    // What reading folders met that the disc cannot hold as it is, kept
    // until the one who added the items takes it: items that are neither
    // file nor folder (pipes, sockets, devices), left out; links that were
    // not followed, which become empty files.
    TFSSpecList fLeftOutItems;
    TFSSpecList fUnfollowedLinks;

private:
    void InitOwnNode(const TCFString& name);
};
