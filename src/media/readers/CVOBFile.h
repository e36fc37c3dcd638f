// A DVD title's numbered set of video object files (VTS_01_1.VOB,
// VTS_01_2.VOB, ...) seen as one file at 64-bit offsets. Opened on any member
// it gathers the existing members 1 to 9 in order; a name that is no segment
// name behaves as a plain CBigFile. Read-only sets hide what lies before the
// first navigation pack of their first member.
#pragma once

#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CVOBFile : public CBigFile {
public:
    static constexpr int kMaxSegments = 9;

    CVOBFile(const TFSSpec& spec, Int64 segmentSize);
    ~CVOBFile() override;

    void Open(signed char permission) override { OpenFork(permission, false); }
    void Close() override;
    bool IsOpen() override;
    void ThrowOut() override;
    void ChangeName(const TCFString& name) override;
    void SetLength(Int64 length) override;
    Int64 GetLength() override;
    void SetMark(Int64 mark) override;
    Int64 GetMark() override;
    void Allocate(Int64 length) override { SetLength(length); }
    void OpenFork(signed char permission, bool resourceFork) override;
    void Read(void* buffer, long count, Int64 offset) override;
    void Write(void* buffer, long count, Int64 offset) override;
    void ReadSome(void* buffer, long count) override { Read(buffer, count, GetMark()); }
    void WriteSome(void* buffer, long count) override { Write(buffer, count, GetMark()); }

    static bool HasVOBExtension(const TCFString& name);
    static bool IsValidSegmentName(const TCFString& name, int* segment);
    static bool IsSegmentedFile(const TFSSpec& spec, int* segment);
    static TCFString GetSegmentName(const TCFString& name, int segment);
    static bool InSameSet(const TFSSpec& a, const TFSSpec& b);
    // Byte offset of the first navigation pack among the first 2 MiB of the
    // file's 2048-byte sectors, or -1.
    static SInt64 FindFirstNavPack(CBigFile& file);

private:
    struct Segment {
        std::unique_ptr<CBigFile> file;
        SInt64 length = 0;
    };
    TFSSpec MemberSpec(int segment) const;
    bool ReadOnly() const { return fPermission == 1; }
    CBigFile& MakeMember(int index);
    SInt64 Capacity(int index) const;

    TFSSpec fSpec;
    short fForkKind = 0;
    short fPermission = 0;
    Segment fSegments[kMaxSegments];
    bool fSegmented = false;
    SInt64 fSetMark = 0;
    SInt64 fTotalLength = 0;
    SInt64 fSegmentSize = 0;
    SInt64 fStartOffset = 0;
};
