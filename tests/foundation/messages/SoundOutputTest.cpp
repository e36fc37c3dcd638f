// The sound output components offered to the user.
#include "base/MacMemory.h"
#include "src/foundation/system/USound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Registers output components for a test and removes them again.
class SoundOutputTest : public ::testing::Test {
protected:
    // Cleans up here so that components are unregistered even when an assertion ends the test
    // early.
    ~SoundOutputTest() override {
        for (Component c : fAdded) UnregisterComponent(c);
    }

    Component Add(OSType subType, const std::string& name) {
        ComponentDescription cd = {kSoundOutputDeviceType, subType, 'test', 0, 0};
        // The name is stored as a Pascal string, hence one byte more than its text: "USB Headset"
        // takes 12 bytes, the first holding 11.
        Handle h = NewHandle(Size(name.size() + 1));
        (*h)[0] = char(name.size());
        std::memcpy(*h + 1, name.data(), name.size());
        Component c = RegisterComponent(&cd, nullptr, 0, h, nullptr, nullptr);
        // Registering copies the name, so the handle remains ours to dispose of.
        DisposeHandle(h);
        fAdded.push_back(c);
        return c;
    }

    static bool Listed(const std::vector<Component>& list, Component c) {
        for (Component l : list)
            if (l == c) return true;
        return false;
    }

    static std::vector<Component> Find(short maximum, bool all) {
        // One slot more than the maximum, so a store just past the limit still lands inside the
        // vector; the list is then cut to the count returned.
        std::vector<Component> list(size_t(maximum) + 1, nullptr);
        list.resize(size_t(USound::FindSoundOutputComponents(maximum, list.data(), all)));
        return list;
    }

    std::vector<Component> fAdded;
};

TEST_F(SoundOutputTest, HardwareAbstractionAndDVOutputsOnlyWhenAllAreAsked) {
    Component hal = Add(USound::kHALSubType, "Built-in Output");
    Component dv = Add(USound::kDVSubType, "DV Camcorder");
    // Same subtype as the headset below, so only the empty name can be what keeps it out of the
    // list.
    Component unnamed = Add('usb ', "");
    Component usb = Add('usb ', "USB Headset");

    std::vector<Component> offered = Find(20, false);
    EXPECT_FALSE(Listed(offered, hal));
    EXPECT_FALSE(Listed(offered, dv));
    EXPECT_FALSE(Listed(offered, unnamed));
    EXPECT_TRUE(Listed(offered, usb));
    std::vector<Component> all = Find(20, true);
    EXPECT_TRUE(Listed(all, hal));
    EXPECT_TRUE(Listed(all, dv));

    Str255 name;
    EXPECT_EQ(USound::GetComponentName(usb, name), usb);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "USB Headset");
    EXPECT_EQ(USound::GetSoundComponentSubType(usb), OSType('usb '));
    EXPECT_EQ(USound::FindSoundOutputComponent(USound::kDVSubType), dv);
    EXPECT_NE(USound::GetDefaultSoundOutputComponent(), nullptr);
    EXPECT_NE(USound::GetDefaultSoundOutputComponent(), hal);
}

TEST_F(SoundOutputTest, NeverStoresMoreThanAsked) {
    // 25 components exceed both limits used below, so each search has to stop at its maximum.
    for (int i = 0; i < 25; ++i) Add('usb ', "Output " + std::to_string(i));
    EXPECT_EQ(Find(20, false).size(), 20u);
    EXPECT_EQ(Find(3, true).size(), 3u);
}

TEST_F(SoundOutputTest, UnknownComponentHasNoNameAndNoSubtype) {
    Component gone = Add('usb ', "Unplugged");
    UnregisterComponent(gone);
    // Already unregistered above; left in the list, it would be unregistered again by the
    // destructor.
    fAdded.clear();
    Str255 name;
    USound::GetComponentName(gone, name);
    EXPECT_EQ(name[0], 0);
    // The backslashes keep the question marks from forming a trigraph with the closing quote.
    EXPECT_EQ(USound::GetSoundComponentSubType(gone), OSType('?\?\?\?'));
}

} // namespace
