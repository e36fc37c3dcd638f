/*
 * Joins up to nine numbered files into one run of bytes and falls back to CBigFile when the name
 * is no segment name. OpenFork fills fSegments and sets fSegmented, which the other calls test to
 * choose their path. Reads and writes walk the members while adding up their start offsets, and
 * split a request where a member ends. In read-only mode fStartOffset is added to incoming offsets
 * and taken off reported ones, so callers see the first navigation pack at 0.
 */
#include "src/media/readers/CVOBFile.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kVOBExtensions[] = {".VOB", ".AOB"};
constexpr long kSectorSize = 2048;
constexpr SInt64 kNavPackSearch = 2 * 1024 * 1024;

// 0 is left out on purpose of the range: VTS_01_0.VOB does not count as a segment and is opened as
// a plain file.
bool IsSegmentDigit(unsigned short unit) { return unit >= '1' && unit <= '9'; }

unsigned short UnitAt(const TCFString& text, long index) {
    unsigned short units[1] = {0};
    text.Substring(index, 1).Unicode(1, units);
    return units[0];
}

// A stem ending in "_n" with n from 1 to 9.
bool EndsInSegmentID(const TCFString& stem) {
    // The length test comes first so that neither index can be negative.
    const long length = stem.Length();
    return length >= 2 && UnitAt(stem, length - 2) == '_' && IsSegmentDigit(UnitAt(stem, length - 1));
}

bool IsNavPackSector(const UInt8* sector) {
    return ReadBE32(sector) == 0x000001BA && ReadBE32(sector + 38) == 0x000001BF &&
           ReadBE32(sector + 1024) == 0x000001BF;
}

} // namespace

CVOBFile::CVOBFile(const TFSSpec& spec, Int64 segmentSize)
    : CBigFile(spec, false), fSpec(spec), fSegmentSize(segmentSize.Value()) {}

CVOBFile::~CVOBFile() {
    try {
        if (IsOpen()) Close();
    } catch (...) {
    }
}

bool CVOBFile::HasVOBExtension(const TCFString& name) {
    for (const char* suffix : kVOBExtensions)
        if (name.HasSuffix(TCFString(suffix))) return true;
    return false;
}

bool CVOBFile::IsValidSegmentName(const TCFString& name, int* segment) {
    // Cleared before the checks, so a caller that ignores the result still finds 0 for a name that
    // is no segment.
    if (segment) *segment = 0;
    if (!HasVOBExtension(name)) return false;
    const TCFString stem = name.RemoveSuffix();
    if (!EndsInSegmentID(stem)) return false;
    if (segment) *segment = UnitAt(stem, stem.Length() - 1) - '0';
    return true;
}

bool CVOBFile::IsSegmentedFile(const TFSSpec& spec, int* segment) {
    return IsValidSegmentName(spec.GetName(), segment);
}

// Replaces an existing number or appends one: VTS_01_3.VOB with segment 5 gives VTS_01_5.VOB, and
// FILM.VOB with 2 gives FILM_2.VOB.
TCFString CVOBFile::GetSegmentName(const TCFString& name, int segment) {
    if (segment < 1 || segment > kMaxSegments) LException::Throw(paramErr);
    TCFString stem = name.RemoveSuffix();
    const char id[3] = {'_', char('0' + segment), 0};
    if (EndsInSegmentID(stem)) stem = stem.Substring(0, stem.Length() - 2);
    return stem + TCFString(id) + name.Suffix();
}

// Two different files match when folder, suffix and stem without its last digit agree:
// VTS_01_1.VOB goes with VTS_01_4.VOB but not with VTS_02_1.VOB. A file matches itself even
// without a segment number.
bool CVOBFile::InSameSet(const TFSSpec& a, const TFSSpec& b) {
    if (a == b) return true;
    const std::string pathA = a.GetPosixPath(), pathB = b.GetPosixPath();
    if (pathA.substr(0, pathA.rfind('/')) != pathB.substr(0, pathB.rfind('/'))) return false;
    const TCFString nameA = a.GetName(), nameB = b.GetName();
    if (!(nameA.Suffix() == nameB.Suffix())) return false;
    const TCFString stemA = nameA.RemoveSuffix(), stemB = nameB.RemoveSuffix();
    if (!EndsInSegmentID(stemA) || !EndsInSegmentID(stemB) || stemA.Length() != stemB.Length()) return false;
    return stemA.Substring(0, stemA.Length() - 1) == stemB.Substring(0, stemB.Length() - 1);
}

SInt64 CVOBFile::FindFirstNavPack(CBigFile& file) {
    const SInt64 length = std::min(file.GetLength().Value(), kNavPackSearch);
    std::vector<UInt8> sector(kSectorSize);
    // Looks at whole 2048-byte sectors only, at most 1024 of them; a partial sector at the end is
    // not examined.
    for (SInt64 at = 0; at + kSectorSize <= length; at += kSectorSize) {
        file.Read(sector.data(), kSectorSize, Int64(at));
        if (IsNavPackSector(sector.data())) return at;
    }
    return -1;
}

TFSSpec CVOBFile::MemberSpec(int segment) const {
    TFSSpec member = fSpec;
    member.SetName(GetSegmentName(fSpec.GetName(), segment));
    return member;
}

void CVOBFile::OpenFork(signed char permission, bool resourceFork) {
    if (IsOpen()) Close();
    // Only the data fork can be segmented; a resource fork goes to CBigFile whatever the name.
    fSegmented = !resourceFork && IsValidSegmentName(fSpec.GetName(), nullptr);
    if (!fSegmented) {
        CBigFile::OpenFork(permission, resourceFork);
    } else {
        fPermission = permission;
        fTotalLength = 0;
        int first = 0;
        for (int n = 1; n <= kMaxSegments; ++n) {
            const TFSSpec member = MemberSpec(n);
            if (!member.Exists()) {
                // Reading may start at a higher number, so missing members before the first found
                // are skipped, while writing requires member 1. After the first member a missing
                // number ends the set, which keeps the opened members contiguous.
                if (permission == 1 && first == 0) continue;
                if (permission != 1 && n == 1) LException::Throw(paramErr);
                break;
            }
            Segment& segment = fSegments[n - 1];
            segment.file = std::make_unique<CBigFile>(member, false);
            segment.file->OpenFork(permission, false);
            segment.length = segment.file->GetLength().Value();
            fTotalLength += segment.length;
            if (first == 0) first = n;
        }
        if (permission == 1) {
            if (first == 0) {
                // No member was found; the flag is dropped so that the object goes back to plain
                // CBigFile behaviour before the throw.
                fSegmented = false;
                LException::Throw(paramErr);
            }
            Segment& segment = fSegments[first - 1];
            const SInt64 offset = FindFirstNavPack(*segment.file);
            // Without a navigation pack in the searched range the offset stays 0 and nothing is
            // hidden.
            if (offset >= 0 && offset < segment.length) fStartOffset = offset;
        }
    }
    // Set last, so that IsOpen reports a segmented set as open only once its members are open and
    // measured.
    fForkKind = resourceFork ? 2 : 1;
    fPermission = permission;
}

void CVOBFile::Close() {
    if (fSegmented) {
        for (Segment& segment : fSegments) {
            if (segment.file && segment.file->IsOpen()) segment.file->Close();
            segment.file.reset();
            segment.length = 0;
        }
        // With the flag cleared, calls on the closed object go to CBigFile until the next OpenFork
        // decides again.
        fSegmented = false;
    } else if (CBigFile::IsOpen()) {
        CBigFile::Close();
    }
    fForkKind = 0;
    fPermission = 0;
    fSetMark = 0;
    fTotalLength = 0;
    // OpenFork writes this only when it finds a pack, so an old value would otherwise shift the
    // offsets of the next set.
    fStartOffset = 0;
}

bool CVOBFile::IsOpen() { return fSegmented ? fForkKind == 1 : CBigFile::IsOpen(); }

Int64 CVOBFile::GetLength() {
    if (!fSegmented) return CBigFile::GetLength();
    return Int64(fTotalLength - (ReadOnly() ? fStartOffset : 0));
}

Int64 CVOBFile::GetMark() {
    if (!fSegmented) return CBigFile::GetMark();
    return Int64(fSetMark - (ReadOnly() ? fStartOffset : 0));
}

void CVOBFile::SetMark(Int64 mark) {
    if (!fSegmented) return CBigFile::SetMark(mark);
    SInt64 at = mark.Value() + (ReadOnly() ? fStartOffset : 0);
    // The end itself is a valid mark, which is where appending starts.
    if (at < 0 || at > fTotalLength) LException::Throw(paramErr);
    fSetMark = at;
}

void CVOBFile::Read(void* buffer, long count, Int64 offset) {
    if (!fSegmented) return CBigFile::Read(buffer, count, offset);
    if (count < 0) LException::Throw(paramErr);
    // With fStartOffset 4096, offset 0 reads byte 4096 of the first member.
    SInt64 at = offset.Value() + (ReadOnly() ? fStartOffset : 0);
    if (at < 0 || at > fTotalLength) LException::Throw(paramErr);
    auto* out = static_cast<char*>(buffer);
    SInt64 left = count, start = 0;
    for (int n = 0; n < kMaxSegments && left > 0; ++n) {
        Segment& segment = fSegments[n];
        if (!segment.file) {
            if (!ReadOnly()) LException::Throw(paramErr);
            // A read-only set may lack its first numbers; an empty slot takes up no bytes, so
            // start stays as it is.
            continue;
        }
        if (at >= start && at < start + segment.length) {
            // Takes no more than this member still holds. With members of 1000 and 500 bytes,
            // reading 300 at 900 takes 100 from the first and 200 from offset 0 of the second.
            const SInt64 part = std::min(left, start + segment.length - at);
            segment.file->Read(out, long(part), Int64(at - start));
            at += part;
            out += part;
            left -= part;
        }
        start += segment.length;
    }
    // Stored before the length check, so after a short read the mark stands behind the bytes that
    // were delivered.
    fSetMark = at;
    if (left > 0) LException::Throw(paramErr);
}

// Returns the member at a zero-based index, creating and opening its file if needed. Member 1 is
// never created here, because a set opened for writing already has it and new members take their
// creator and type from it.
CBigFile& CVOBFile::MakeMember(int index) {
    Segment& segment = fSegments[index];
    if (segment.file) return *segment.file;
    if (index == 0) LException::Throw(paramErr);
    unsigned long creator = 0, type = 0;
    UFSSpec::GetCreatorAndType(MemberSpec(1), creator, type);
    const TFSSpec member = MemberSpec(index + 1);
    UFSSpec::CreateFile(member, creator, type);
    segment.file = std::make_unique<CBigFile>(member, false);
    segment.file->OpenFork(fPermission, false);
    segment.length = 0;
    return *segment.file;
}

// How many bytes of the joined file belong to this member. One followed by another open member is
// fixed at its present length, since growing it would shift the bytes behind it; the last may grow
// to fSegmentSize. One already at or over that limit keeps its length.
SInt64 CVOBFile::Capacity(int index) const {
    bool later = false;
    for (int n = index + 1; n < kMaxSegments; ++n) later = later || fSegments[n].file != nullptr;
    const SInt64 length = fSegments[index].length;
    return (length >= fSegmentSize || (later && index < kMaxSegments - 1)) ? length : fSegmentSize;
}

void CVOBFile::Write(void* buffer, long count, Int64 offset) {
    if (!fSegmented) return CBigFile::Write(buffer, count, offset);
    if (ReadOnly()) LException::Throw(wrPermErr);
    SInt64 at = offset.Value();
    // Writing may begin at the end but not beyond it, so no gap can arise between members.
    if (at < 0 || at > fTotalLength || count < 0) LException::Throw(paramErr);
    auto* in = static_cast<char*>(buffer);
    SInt64 left = count, start = 0;
    for (int n = 0; n < kMaxSegments && left > 0; ++n) {
        CBigFile& file = MakeMember(n);
        const SInt64 capacity = Capacity(n);
        if (at >= start && at < start + capacity) {
            // With a limit of 1000, writing 300 bytes at 900 puts 100 into member 1; the next pass
            // creates member 2 and puts 200 at its start.
            const SInt64 part = std::min(left, capacity - (at - start));
            file.Write(in, long(part), Int64(at - start));
            fSegments[n].length = std::max(fSegments[n].length, at - start + part);
            at += part;
            in += part;
            left -= part;
            // Updated with each part, so the total stays right for what was written if a later
            // member cannot be created.
            fTotalLength = std::max(fTotalLength, at);
        }
        // Uses the capacity taken before the next member exists; asking again afterwards could
        // give a different answer.
        start += capacity;
    }
    fSetMark = at;
    if (left > 0) LException::Throw(paramErr);
}

void CVOBFile::SetLength(Int64 length) {
    if (!fSegmented) return CBigFile::SetLength(length);
    if (ReadOnly()) LException::Throw(wrPermErr);
    const SInt64 wanted = length.Value();
    if (wanted < 0) LException::Throw(paramErr);
    SInt64 start = 0;
    for (int n = 0; n < kMaxSegments && start < wanted; ++n) {
        CBigFile& file = MakeMember(n);
        const SInt64 capacity = Capacity(n);
        // Fills members in order: with a limit of 1000 and only member 1 present, a length of 2500
        // gives 1000, 1000 and 500.
        const SInt64 size = wanted > start + capacity ? capacity : wanted - start;
        if (size != fSegments[n].length) file.SetLength(Int64(size));
        fSegments[n].length = size;
        if (wanted <= start + capacity) {
            for (int later = n + 1; later < kMaxSegments; ++later) {
                if (fSegments[later].file) fSegments[later].file->Close();
                fSegments[later].file.reset();
                fSegments[later].length = 0;
            }
        }
        start += capacity;
    }
    fTotalLength = wanted;
    // Shortening pulls the mark back so that it does not lie behind the new end.
    fSetMark = std::min(fSetMark, wanted);
    if (start < wanted) LException::Throw(paramErr);
}

void CVOBFile::ThrowOut() {
    // The members must be closed before they are deleted. Deletion then runs from member 1 to the
    // first number that does not exist on disk.
    if (IsOpen()) Close();
    if (!IsValidSegmentName(fSpec.GetName(), nullptr)) return CFile::ThrowOut();
    for (int n = 1; n <= kMaxSegments; ++n) {
        const TFSSpec member = MemberSpec(n);
        if (!member.Exists()) break;
        UFSSpec::Delete(member, true);
    }
}

void CVOBFile::ChangeName(const TCFString& name) {
    if (!IsValidSegmentName(fSpec.GetName(), nullptr)) {
        CFile::ChangeName(name);
        fSpec = GetFSSpec();
        return;
    }
    // The old spec is kept because fSpec changes after the first rename, and the remaining members
    // must still be looked up under their old names.
    const TFSSpec old = fSpec;
    for (int n = 1; n <= kMaxSegments; ++n) {
        TFSSpec member = old;
        member.SetName(GetSegmentName(old.GetName(), n));
        if (!member.Exists()) break;
        // Each member keeps its number, whatever number the new name carries: renaming to
        // NEW_4.VOB still turns member 2 into NEW_2.VOB.
        const TFSSpec renamed = UFSSpec::Rename(member, GetSegmentName(name, n));
        if (n == 1) {
            fSpec = renamed;
            CFile::Specify(renamed);
        }
    }
}
