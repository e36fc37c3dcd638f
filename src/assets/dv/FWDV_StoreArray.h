// The scenes of one import in order, read and written across their members as
// if they were one run of bytes. Its length cannot change.
#pragma once

#include "src/assets/dv/FWDV_Store.h"

#include <vector>

class FWDV_StoreArray : public FWDV_Store {
public:
    FWDV_StoreArray() : FWDV_Store(nullptr, 0, 0) {}
    FWDV_StoreArray(const FWDV_StoreArray& other);
    ~FWDV_StoreArray() override;

    TRackPtr<CRack> Dup() const override;
    bool InsertMember(const TRackPtr<FWDV_Store>& member, int index);
    const FWDV_Store* GetMember(int index) const override;
    FWDV_Store* GetMember(int index) override;
    int GetMemberCount() const { return fMemberCount; }

protected:
    int DoRead(void* buffer, const Int64& offset, const Int64& length) override;
    int DoWrite(const void* buffer, const Int64& offset, const Int64& length) override;
    int DoSetEOF(const Int64&) override { return kLengthFixed; }

private:
    template <typename Transfer> int Walk(const Int64& offset, const Int64& length, bool reading, Transfer transfer);

    std::vector<TRackPtr<FWDV_Store>> fMembers;
};
