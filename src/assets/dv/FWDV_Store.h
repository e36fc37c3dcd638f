// A counted, 64-bit addressed run of bytes holding raw DV frames: a view onto
// a part of its parent store. Only the last view of a parent may change its
// length, and a store held by an array may not.
#pragma once

#include "src/foundation/core/CRack.h"
#include "src/foundation/core/Int64.h"

class FWDV_Store : public CRack {
public:
    enum : int { kLengthFixed = -12321 };

    FWDV_Store(TRackPtr<FWDV_Store> parent, Int64 offset, Int64 length);
    FWDV_Store(const FWDV_Store& other);

    TRackPtr<CRack> Dup() const override;
    ~FWDV_Store() override = default;
    virtual const FWDV_Store* GetMember(int index) const;
    virtual FWDV_Store* GetMember(int index);
    virtual long GetFrameCount();
    virtual long GetFrameSize();
    virtual long GetRoundedFrameBasis();

    int Read(void* buffer, const Int64& offset, const Int64& length);
    int Write(const void* buffer, const Int64& offset, const Int64& length);
    int SetEOF(const Int64& eof);

    Int64 GetLength() const { return fLength; }
    Int64 GetOffset() const { return fOffset; }
    int GetUseCount() const { return fUseCount; }

protected:
    virtual int DoRead(void* buffer, const Int64& offset, const Int64& length);
    virtual int DoWrite(const void* buffer, const Int64& offset, const Int64& length);
    virtual int DoSetEOF(const Int64& eof);

    friend class FWDV_StoreArray;
    SInt32 fMemberCount;
    SInt32 fUseCount = 0;
    TRackPtr<FWDV_Store> fParent;
    Int64 fOffset;
    Int64 fLength;
};
