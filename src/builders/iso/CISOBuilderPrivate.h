// The private part of an ISO builder: the options, the tree, the layout, the
// system sectors and the values the volume production keeps between its two
// passes. Created with the builder and deleted with it.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/iso/tPathTableInfo.h"

class CISOLayout;
class CISORootDir;

class CISOBuilderPrivate {
public:
    static constexpr long kDescriptorSize = 2048;
    static constexpr long kSessionDescriptionSize = 64;

    CISOBuilderPrivate();
    // Deletes the tree and the layout and disposes of the system sectors.
    ~CISOBuilderPrivate();
    CISOBuilderPrivate(const CISOBuilderPrivate&) = delete;
    CISOBuilderPrivate& operator=(const CISOBuilderPrivate&) = delete;

    // The build flags of the ISO hierarchy, and of the Joliet one (0x40 added
    // when Joliet is on).
    short GetFlags() const;
    short GetJolietFlags() const;
    static short MakeJolietFlags(short flags) { return short(flags | 0x40); }
    // Seconds since 1904, local time.
    static UInt32 GetCurrentDateTime();
    // Fills the primary volume descriptor (defined with the volume
    // production).
    void InitPVD();

    UInt8 fPVD[kDescriptorSize];
    UInt8 fJolietDescriptor[kDescriptorSize];
    CISORootDir* fRoot = nullptr;
    unsigned char fNaming = 2;
    unsigned char fDiscType = 1;
    unsigned char fLanguage = 0;
    unsigned char fAppendVersionNumbers = 0;
    unsigned char fUseAppleExtensions = 1;
    bool fCheckStopped = false;
    unsigned char fRawSectors = 0;
    unsigned char fWritePregap = 0;
    unsigned char fScrambling = 0;
    unsigned char fResolveAliasOption = 0;
    unsigned char fIgnoreExistingSessions = 0;
    short fMacRefNum = 0;
    long fSectorCount = 0;
    long fDirectorySectors = 0;
    CISOLayout* fLayout = nullptr;
    long fSessionStart = 0;
    long fTrailingSectors = 2;
    UInt32 fWriteCount = 0;
    Handle fSystemSectors = nullptr;
    unsigned char fRawSystemSectors = 0;
    long fSharedSectors = 0;
    UInt32 fLastWriteTime = 0;
    long fMinimumVolumeSize = 0;
    UInt32 fDesktopCopyFolder = 0;
    // Name, session number, Joliet descriptor index, start, date and size of
    // the session this tree was imported from or is appended to.
    UInt8 fSessionDescription[kSessionDescriptionSize];
    tPathTableInfo fISOPathTables = {};
    tPathTableInfo fJolietPathTables = {};
    unsigned char fJoliet = 0;
    short fTargetFileSystem = 0;
    unsigned char fRegionCode = 0;
};
