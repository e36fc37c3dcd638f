// The volume of data and video DVDs: a UDF 1.02 file system and, over the
// same file data, an ISO 9660 volume (with Joliet when names need it). The
// tree, layout, ISO descriptors, path tables and directories are the ISO
// builder's; this class adds the UDF descriptors, the UDF directories and the
// closing anchor. A tree holding a DVD-Video file set is laid out for players
// first.
//
// Every UDF structure carries sector numbers counted from the volume's first
// sector; descriptors written before what they describe take the numbers of
// the previous pass, so PrepareToBuild runs a dry pass first.
#pragma once

#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/collections/CArray.h"

class CUDFBuilder : public CISOBuilder {
public:
    // A long allocation descriptor as the descriptors hold it.
    struct long_ad {
        UInt32 length;
        UInt32 block;
        UInt16 partition;
    };

    CUDFBuilder();
    ~CUDFBuilder() override;

    void PrepareToBuild() override;
    OSErr Build(CSectorizer* sectorizer) override;
    long GetApproximateNumSectors(tISOTreeInfo* info) override;
    OSErr GetInfo(tISOTreeInfo& info, UInt32 dir) override;

    virtual void SetUDFDiscType(unsigned char type) { fUDFDiscType = type; }
    virtual unsigned char GetUDFDiscType() { return fUDFDiscType; }
    virtual void SetAllowJoliet(unsigned char allow) { fAllowJoliet = allow; }
    virtual unsigned char GetAllowJoliet() { return fAllowJoliet; }
    virtual void UDFBuildFileData(CSectorizer* sectorizer);
    virtual void UDFBuildDirectory(CSectorizer* sectorizer);
    virtual void UDFBuildVolumeTail(CSectorizer* sectorizer);
    virtual void UDFBuildPrimaryVolumeDescriptor(CSectorizer* sectorizer, const TCFString& name);
    virtual void UDFBuildLogicalVolumeDescriptor(CSectorizer* sectorizer, const TCFString& name,
                                                 long_ad& fileSetExtent);
    virtual void UDFBuildPartitionDescriptor(CSectorizer* sectorizer, long start, long length);
    virtual void UDFBuildUnallocatedSpaceDescriptor(CSectorizer* sectorizer);
    virtual void UDFBuildImplementationUseVolumeDescriptor(CSectorizer* sectorizer, const TCFString& name);
    virtual void UDFBuildTerminatingDescriptor(CSectorizer* sectorizer);
    virtual void UDFBuildLogicalVolumeIntegrityDescriptor(CSectorizer* sectorizer, long partitionStart);
    virtual void UDFBuildAVDP(CSectorizer* sectorizer);
    virtual void UDFBuildFileSetDescriptor(CSectorizer* sectorizer, const TCFString& name, long_ad& rootICB,
                                           long partitionStart);
    // A stand-alone identifier descriptor; length gives back its bytes.
    virtual void UDFBuildFileIdentifierDescriptor(CSectorizer* sectorizer, long_ad& icb, unsigned char* name,
                                                  unsigned long* length);
    virtual void UDFBuildRootFileEntry(CSectorizer* sectorizer);

    // The ISO build flags, plus the bridge field for UDF disc types 0 and 1.
    short MakeUDFFlags(short flags) const;
    short GetUDFFlags() const;
    // By own names, VIDEO_TS first in the root.
    void SortForUDF();
    // By ISO names.
    void SortForISO();

    unsigned char GetISONaming() const { return fISONaming; }
    bool IsDVDVideoOnly() const { return fDVDVideoOnly; }
    long GetTailSectors() const { return fTailSectors; }
    const UInt8* GetRecordingTime() const { return fRecordingTime; }

    static void PutLongAD(UInt8* out, const long_ad& ad);

private:
    // Under naming, the ISO names of the whole tree.
    void MakeISONames(unsigned char naming);
    void WriteISOSide(CSectorizer* sectorizer);
    void WriteVolumeDescriptorSequence(CSectorizer* sectorizer, const TCFString& name);
    // Writes one descriptor of length bytes into a sector of its own.
    static void WriteDescriptor(CSectorizer* sectorizer, const UInt8* descriptor, long length);
    long PartitionStart();
    long PartitionLength();

    unsigned char fUDFDiscType = 0;
    long fMainSequenceStart = 32;
    long fReserveSequenceStart = 48;
    long fReserveExtentStart = 48;
    long fReserveExtentEnd = 64;
    long fPartitionReference = 0;
    long fBlockSize = 2048;
    long fTailSectors = 0;
    long fIntegritySequenceStart = 64;
    long fIntegritySequenceLength = 2;
    bool fDVDVideoOnly = false;
    unsigned char fISONaming = 0;
    unsigned char fAllowJoliet = 1;
    UInt8 fRecordingTime[12];
    CArray fVolumeRefs;
};
