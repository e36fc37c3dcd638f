// The registry's identity index against a plain map, through growth, erasing
// and items that take over an inode another item had.
#include "files/catalog/FSIdentityIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

TEST(FSIdentityIndexTest, FindsWhatAPlainMapFindsThroughGrowthAndErasing) {
    std::vector<std::pair<dev_t, ino_t>> identities(1); // by id; id 0 is never given
    FSIdentityIndex index([&](UInt32 id, dev_t& dev, ino_t& ino) {
        dev = identities[id].first;
        ino = identities[id].second;
    });
    std::map<std::pair<dev_t, ino_t>, UInt32> model;
    std::mt19937 random(7);
    for (int step = 0; step < 50000; ++step) {
        // Few devices and a small inode range, so that identities meet again.
        std::pair<dev_t, ino_t> identity{dev_t(random() % 3), ino_t(random() % 4000)};
        switch (random() % 3) {
        case 0:
        case 1: { // a new id takes the identity over
            UInt32 id = UInt32(identities.size());
            identities.push_back(identity);
            index.Insert(id, identity.first, identity.second);
            model[identity] = id;
            break;
        }
        case 2: { // the id that has it is forgotten
            auto known = model.find(identity);
            if (known == model.end()) break;
            index.Erase(known->second, identity.first, identity.second);
            model.erase(known);
            break;
        }
        }
        if (step % 997 == 0) {
            for (dev_t dev = 0; dev < 3; ++dev) {
                for (ino_t ino = 0; ino < 4000; ino += 7) {
                    auto known = model.find({dev, ino});
                    ASSERT_EQ(index.Find(dev, ino), known == model.end() ? 0u : known->second)
                        << "step " << step << " dev " << dev << " ino " << ino;
                }
            }
        }
    }
}
