// Node ids by the identity (device and inode) of their items: an open-
// addressing table of ids alone, four bytes a slot, that asks its owner for
// the identity an id stands for. A registry of a hundred thousand files keeps
// its index in well under a megabyte.
#pragma once

#include "base/MacTypes.h"

#include <functional>
#include <sys/types.h>
#include <vector>

class FSIdentityIndex {
public:
    // The identity id stands for now.
    using IdentityOf = std::function<void(UInt32 id, dev_t& dev, ino_t& ino)>;

    explicit FSIdentityIndex(IdentityOf identityOf) : fIdentityOf(std::move(identityOf)) {}

    // 0 when no id has that identity.
    UInt32 Find(dev_t dev, ino_t ino) const;
    // id must already stand for (dev, ino); an id of the same identity is replaced.
    void Insert(UInt32 id, dev_t dev, ino_t ino);
    // Removes id, filed under (dev, ino), if it is there.
    void Erase(UInt32 id, dev_t dev, ino_t ino);

private:
    static constexpr UInt32 kEmpty = 0;
    static constexpr UInt32 kErased = ~UInt32(0);

    size_t SlotOf(dev_t dev, ino_t ino) const;
    bool Holds(UInt32 id, dev_t dev, ino_t ino) const;
    void Grow();

    IdentityOf fIdentityOf;
    std::vector<UInt32> fSlots;
    size_t fUsed = 0; // ids and erased marks
};
