/*
 * Sets up and releases the builder's private data, and turns its options into the flag bits used
 * when names are made and directories written.
 */
#include "src/builders/iso/CISOBuilderPrivate.h"

#include "base/Clock.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/names/ISOFinalNames.h"

#include <cstring>

CISOBuilderPrivate::CISOBuilderPrivate() {
    std::memset(fPVD, 0, sizeof fPVD);
    std::memset(fJolietDescriptor, 0, sizeof fJolietDescriptor);
    std::memset(fSessionDescription, 0, sizeof fSessionDescription);
}

// Deleting a null layout or root does nothing; the handle needs its own check.
CISOBuilderPrivate::~CISOBuilderPrivate() {
    delete fLayout;
    delete fRoot;
    if (fSystemSectors) DisposeHandle(fSystemSectors);
}

// The default options, disc type 1, naming 2 and Apple extensions on, give XA, Apple and Mac
// names. Naming 2 suppresses version numbers even when they are asked for.
short CISOBuilderPrivate::GetFlags() const {
    short flags = 0;
    if (fDiscType != 0) flags |= kISOFlagXA;
    if (fUseAppleExtensions) flags |= kISOFlagApple;
    if (fDiscType == 2) flags |= kISOFlagEBook;
    if (fNaming != 2 && fAppendVersionNumbers) flags |= kISOFlagVersions;
    if (fNaming == 1) flags |= kISOFlagRelaxedNames;
    if (fNaming == 2) flags |= kISOFlagMacNames;
    return flags;
}

short CISOBuilderPrivate::GetJolietFlags() const { return fJoliet ? MakeJolietFlags(GetFlags()) : GetFlags(); }

UInt32 CISOBuilderPrivate::GetCurrentDateTime() {
    unsigned long now = 0;
    GetDateTime(&now);
    return UInt32(now);
}
