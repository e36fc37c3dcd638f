/*
 * Hashes a device and inode to a slot and probes onward from there, wrapping at the end. Slots
 * hold nothing but ids, so a match is checked through the owner's callback. Probing stops at an
 * empty slot; Insert therefore keeps at least half the table empty, and Erase leaves a mark so
 * that ids further along stay reachable.
 */
#include "files/catalog/FSIdentityIndex.h"

size_t FSIdentityIndex::SlotOf(dev_t dev, ino_t ino) const {
    UInt64 h = UInt64(ino) * 0x9E3779B97F4A7C15ULL ^ UInt64(dev) * 0xC2B2AE3D27D4EB4FULL;
    return size_t(h ^ (h >> 29)) & (fSlots.size() - 1);
}

bool FSIdentityIndex::Holds(UInt32 id, dev_t dev, ino_t ino) const {
    dev_t idDev = 0;
    ino_t idIno = 0;
    fIdentityOf(id, idDev, idIno);
    return idDev == dev && idIno == ino;
}

UInt32 FSIdentityIndex::Find(dev_t dev, ino_t ino) const {
    if (fSlots.empty()) return 0;
    for (size_t slot = SlotOf(dev, ino);; slot = (slot + 1) & (fSlots.size() - 1)) {
        UInt32 id = fSlots[slot];
        if (id == kEmpty) return 0;
        if (id != kErased && Holds(id, dev, ino)) return id;
    }
}

void FSIdentityIndex::Insert(UInt32 id, dev_t dev, ino_t ino) {
    // With 64 slots and 32 used, (32 + 1) * 2 = 66 exceeds 64 and the table grows to 128. A table
    // without slots grows to 64 here, before SlotOf needs its size.
    if ((fUsed + 1) * 2 > fSlots.size()) Grow();
    size_t free = fSlots.size();
    for (size_t slot = SlotOf(dev, ino);; slot = (slot + 1) & (fSlots.size() - 1)) {
        UInt32 held = fSlots[slot];
        // The first erased slot is remembered, but probing goes on to an empty one, since the same
        // identity may be filed further along. Reusing a mark leaves fUsed alone, as marks are
        // already counted.
        if (held == kErased && free == fSlots.size()) free = slot;
        if (held == kEmpty) {
            if (free == fSlots.size()) {
                free = slot;
                ++fUsed;
            }
            fSlots[free] = id;
            return;
        }
        if (held != kErased && (held == id || Holds(held, dev, ino))) {
            fSlots[slot] = id;
            return;
        }
    }
}

void FSIdentityIndex::Erase(UInt32 id, dev_t dev, ino_t ino) {
    if (fSlots.empty()) return;
    for (size_t slot = SlotOf(dev, ino);; slot = (slot + 1) & (fSlots.size() - 1)) {
        UInt32 held = fSlots[slot];
        if (held == kEmpty) return;
        if (held == id) {
            fSlots[slot] = kErased;
            return;
        }
    }
}

// Twice the room, without the erased marks.
void FSIdentityIndex::Grow() {
    std::vector<UInt32> old;
    old.swap(fSlots);
    fSlots.assign(old.empty() ? 64 : old.size() * 2, kEmpty);
    fUsed = 0;
    for (UInt32 id : old) {
        if (id == kEmpty || id == kErased) continue;
        dev_t dev = 0;
        ino_t ino = 0;
        fIdentityOf(id, dev, ino);
        for (size_t slot = SlotOf(dev, ino);; slot = (slot + 1) & (fSlots.size() - 1)) {
            if (fSlots[slot] == kEmpty) {
                fSlots[slot] = id;
                ++fUsed;
                break;
            }
        }
    }
}
