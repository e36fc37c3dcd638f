/*
 * Resolves reads, writes and length changes on a stretch of a parent store. Read, Write and SetEOF
 * check the request and call the virtual Do methods, which by default add fOffset and pass it to
 * the parent, up the chain until a subclass handles it itself.
 */
#include "src/assets/dv/FWDV_Store.h"

#include <algorithm>
#include <climits>

FWDV_Store::FWDV_Store(TRackPtr<FWDV_Store> parent, Int64 offset, Int64 length)
    : fMemberCount(parent ? 1 : 0), fParent(std::move(parent)), fOffset(offset), fLength(length) {
    // Clamps the view into a parent whose length is not negative: offset 900 and length 300 in a
    // parent of 1000 bytes become 900 and 100. A length of zero or less is left as given.
    if (!fParent || fParent->fLength < Int64(0)) return;
    const Int64 parentLength = fParent->fLength;
    if (fOffset < Int64(0)) fOffset = 0;
    if (fOffset > parentLength) fOffset = parentLength;
    if (fLength > Int64(0) && fOffset + fLength > parentLength) fLength = parentLength - fOffset;
}

FWDV_Store::FWDV_Store(const FWDV_Store& other)
    : CRack(other), fMemberCount(other.fMemberCount), fUseCount(other.fUseCount), fParent(other.fParent),
      fOffset(other.fOffset), fLength(other.fLength) {}

TRackPtr<CRack> FWDV_Store::Dup() const { return TRackPtr<CRack>(new FWDV_Store(*this)); }

const FWDV_Store* FWDV_Store::GetMember(int index) const { return index == 0 ? fParent.get() : nullptr; }
FWDV_Store* FWDV_Store::GetMember(int index) { return index == 0 ? fParent.get() : nullptr; }

long FWDV_Store::GetFrameCount() { return long(std::min<SInt64>(fLength.Value(), INT_MAX)); }
long FWDV_Store::GetFrameSize() { return 1; }
long FWDV_Store::GetRoundedFrameBasis() { return 30; }

int FWDV_Store::Read(void* buffer, const Int64& offset, const Int64& length) {
    if (offset < Int64(0) || length < Int64(0) || offset + length > fLength) return -50;
    return DoRead(buffer, offset, length);
}

// Writing beyond the end grows the store first.
int FWDV_Store::Write(const void* buffer, const Int64& offset, const Int64& length) {
    if (offset < Int64(0) || length < Int64(0)) return -50;
    if (offset + length > fLength)
        if (int code = SetEOF(offset + length)) return code;
    return DoWrite(buffer, offset, length);
}

int FWDV_Store::SetEOF(const Int64& eof) {
    if (eof < Int64(0)) return -50;
    // An array adds up its members' lengths when they are inserted, so a member that changed
    // length would put the array's total out.
    if (fUseCount > 0) return kLengthFixed;
    int code = DoSetEOF(eof);
    if (code == 0) fLength = eof;
    return code;
}

int FWDV_Store::DoRead(void* buffer, const Int64& offset, const Int64& length) {
    return fParent ? fParent->Read(buffer, fOffset + offset, length) : -50;
}

int FWDV_Store::DoWrite(const void* buffer, const Int64& offset, const Int64& length) {
    return fParent ? fParent->Write(buffer, fOffset + offset, length) : -50;
}

int FWDV_Store::DoSetEOF(const Int64& eof) {
    // Growing from the middle would run into the next view. A view at 600 with 400 bytes ends a
    // parent of 1000, so an eof of 500 asks the parent for 1100.
    if (!fParent || fOffset + fLength != fParent->fLength) return -50;
    return fParent->SetEOF(fOffset + eof);
}
