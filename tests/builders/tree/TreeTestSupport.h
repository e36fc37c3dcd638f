// A builder whose volume production is not under test, so that the tree, its
// names and its layout can be exercised on their own.
#pragma once

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"

// Answers the sector, image and descriptor calls of CISOBuilder with constants or empty bodies, so
// the only working behaviour is what it inherits.
class TreeBuilder : public CISOBuilder {
public:
    short GetSectorSize() override { return 2048; }
    // The size asked for is dropped though noErr comes back: after SetSectorSize(2352),
    // GetSectorSize still returns 2048.
    OSErr SetSectorSize(short) override { return noErr; }
    long GetNumSectors() override { return 0; }
    void PrepareToBuild() override {}
    // Never touches the sectorizer, so noErr here does not show that a sector was produced.
    OSErr Build(CSectorizer*) override { return noErr; }
    OSType GetImageFileType() override { return 'iImg'; }
    Int64 GetImageFileSize() override { return Int64(0); }
    long GetApproximateNumSectors(tISOTreeInfo*) override { return 0; }
    long GetNumDirectorySectors() override { return 0; }
    // Succeeds without filling the tISOTreeInfo, so a caller reads back whatever it held before
    // the call.
    OSErr GetInfo(tISOTreeInfo&, UInt32) override { return noErr; }
    void DoneBuilding() override {}
    bool HasMacReferences() override { return false; }
    void Dump(short) override {}
    void BuildSystemSectors(CSectorizer*) override {}
    void BuildDirectory(CSectorizer*) override {}
    void BuildFileData(CSectorizer*) override {}
    void BuildPrimaryVolumeDescriptor(CSectorizer*) override {}
    void BuildJolietVolumeDescriptor(CSectorizer*) override {}
    void BuildVolumeDescriptorSetTerminator(CSectorizer*) override {}
    // The tPathTableInfo passed by reference also stays as the caller left it.
    void BuildPathTables(CSectorizer*, short, tPathTableInfo&) override {}
};
