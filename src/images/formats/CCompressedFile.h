// A disc image stored as a UDIF compressed image: the image's bytes cut into
// chunks of at most 256 KB, each compressed (zlib or ADC), stored raw or left
// out when all zero, described by one chunk table per partition and a
// partition list, kept as resources both in classic resource-fork form and
// as an XML property list, and closed by a 512-byte 'koly' trailer.
//
// Callers write the image strictly in order from offset 0 through the usual
// file operations; Close finishes it. Opened read only, the object reads
// UDIF images and the older images whose chunk list is a 'bcem' resource:
// any byte range of the image, decoding one chunk at a time. Everything passes through the
// encryption layer below, so an image may be compressed and encrypted at
// once. Compression type 0, or a raw open, is the plain base class.
#pragma once

#include "files/Files.h"
#include "src/images/formats/CEncryptedFile.h"
#include "src/images/checksums/HDIChecksum.h"
#include "src/images/formats/UDIFBlocks.h"

#include <vector>

class CMemResource;

class CCompressedFile : public CEncryptedFile {
public:
    static constexpr long kMaxPartitionTables = 64;
    static constexpr long kChunkBytes = 0x40000;
    static constexpr long kBufferBytes = 0x40400;

    static unsigned long sPreferredUDIFFormat;
    static unsigned long sPreferredChecksumType;

    // compressionType: kUDIFRunZlib, kUDIFRunADC, or 0 for none. A null pass
    // phrase means no encryption.
    CCompressedFile(const TFSSpec& spec, unsigned long compressionType, const char* passPhrase);
    // Closes (finishing an image being written) and drops any error.
    ~CCompressedFile() override;

    // Finishes an image being written; a failure to finish is thrown after
    // the file is closed.
    void Close() override;
    void SetLength(Int64 length) override;
    Int64 GetLength() override;
    void SetMark(Int64 mark) override;
    Int64 GetMark() override;
    void Allocate(Int64 length) override;
    // Opening for writing starts a new image (the file is emptied). Opening
    // read only reads the image's chunk tables (-50 when they are malformed);
    // a file that holds no image stays a plain file.
    void OpenFork(signed char permission, bool raw) override;
    void Read(void* buffer, long count, Int64 offset) override;
    void Write(void* buffer, long count, Int64 offset) override;
    void ReadSome(void* buffer, long count) override;
    void WriteSome(void* buffer, long count) override;
    bool IsOpenEncoded() override;

    // Whether the file holds a compressed, older compressed or encrypted
    // image; its logical length through length when given. Never throws.
    static bool IsValidCompressedFile(const TFSSpec& spec, unsigned long long* length, const char* passPhrase);

protected:
    virtual void ReadCompressed(void* bytes, long count, Int64 position);
    virtual void LoadChunkForOffset(UInt64 offset);
    virtual OSErr Decompress(const UDIFRun& run, const UInt8* input, UInt8* output);
    virtual OSErr ReadUDIFResources(CMemResource* resources);
    virtual OSErr GenerateGlobalBlkx();

    virtual void WriteCompressed(const void* bytes, long count, Int64 position);
    virtual OSErr EmptyBuffer();
    virtual OSErr Flush();
    virtual void DeallocateCompressionBuffers();
    virtual void MakeUDIFPartitionList(const UInt8* data, long length);
    virtual long GetMaxRequestInPartition(UInt64 sector, UInt64& count);
    virtual OSErr MakeUDIFResourceData(char** bytes, long* length);
    virtual OSErr Compress(UDIFRun& run, const UInt8* input, UInt8* output);

private:
    bool IsReading() const { return fEncoded != 0 && fPermission == fsRdPerm; }
    void OpenForReading();
    void OpenUDIF(const UInt8* trailer, Int64 baseLength);
    void OpenNDIF();
    void ReadResourceForkImage(Int64 offset, Int64 length, std::vector<char>& fork);
    void ReadBaseChecked(void* bytes, UInt64 offset, UInt64 count);
    void DecompressX(const UDIFRun& run, const UInt8* input, UInt8* output);
    void ReadUDIFResourcesX(CMemResource* resources);
    void EmptyBufferX();
    void FlushX();
    void StartTable(long slot, UInt64 sector, UInt64 count);
    void LimitChunk(Handle table, UInt64 sector, UInt64& count);
    void AddComment(Handle table, UInt32 comment);
    void WriteBase(const void* bytes, long count, Int64 offset);
    void WriteTrailer(Int64 xmlOffset, Int64 xmlLength, Int64 resourceOffset, Int64 resourceLength);
    long TableCount() const;
    Int64 Buffered() const { return Int64(fFill); }
    Int64 End() const { return fLogicalLength + Buffered(); }

    short fOpenMode = 0;
    signed char fPermission = 0;
    UInt8* fUncompressed = nullptr;
    long fFill = 0;
    UInt8* fCompressed = nullptr;
    long fCompressedLength = 0;
    Handle fPartitionList = nullptr;
    Handle fPartitionTables[kMaxPartitionTables] = {};
    HDIChecksumStruct fTableChecksums[kMaxPartitionTables];
    Int64 fDataForkOffset = 0;
    Int64 fLogicalLength = 0;
    Int64 fDataForkLength = 0;
    unsigned long fCompressionType = 0;
    unsigned long fEncoded = 0;
    unsigned long fImageFormat = 0;
    unsigned long fChecksumType = 0;
    HDIChecksumStruct fMasterChecksum;
    HDIChecksumStruct fDataChecksum;
    // Reading: the merged chunk table, the read position and the decoded
    // piece (its first image byte; its length is fFill).
    Handle fGlobalTable = nullptr;
    Int64 fReadPosition = 0;
    Int64 fPieceStart = 0;
};
