// The pictures of a CD Extra folder: the jacket's missing stills made from
// the stock stills for the players of the time zone, stills of a pair both
// present, stills without their jacket, and a folder without a jacket.
#include "tests/contents/ContentsTestSupport.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/cdextra/CCDplus.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using namespace contentstest;

// Builds CD Extra folders in memory through an ISO builder and checks what the picture check does
// to the PICTURES folder. Each folder starts empty, test files are added by name, and the check
// then completes the set, answers false or throws. The TZ variable decides which stills are added,
// so it is saved before a test and put back after it. NewFolder gives a test a fresh builder and
// folder, since pictures of an earlier case would otherwise count in the next one.
class PicturesTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        // The value is copied because a later setenv may overwrite what getenv points to, and the
        // flag tells an unset TZ from an empty one.
        const char* zone = std::getenv("TZ");
        fZone = zone ? zone : "";
        fHadZone = zone != nullptr;
        NewFolder();
    }
    // An empty CD Extra folder.
    void NewFolder() {
        // The files object was built on a bare pointer to the builder, so it goes before the
        // builder is replaced. TearDown keeps the same order.
        fFiles.reset();
        fBuilder.reset(CCDplus::CreateNewISOBuilder(nullptr));
        fFiles = std::make_unique<CCDplus>(fBuilder.get(), nullptr);
        fFiles->CheckDirectories(false);
    }
    void TearDown() override {
        if (fHadZone)
            setenv("TZ", fZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        fFiles.reset();
        fBuilder.reset();
        ContentsTest::TearDown();
    }
    void Zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    // A still is a real-time file of raw sectors; a jacket any data.
    void AddPicture(const std::string& name) {
        Handle data = NewHandleClear(2352);
        ASSERT_EQ(fBuilder->AddMemoryFile(fFiles->GetPICTURESdir(), TCFString(name.c_str()), data, true, nullptr),
                  noErr);
    }
    std::vector<std::string> Pictures() { return Names(fBuilder.get(), fFiles->GetPICTURESdir()); }
    // Gives 0 when the check returns, whether it answered true or false, and the exception's code
    // when it throws. The answer goes through the pointer only in the first case.
    int Check(bool* result = nullptr) {
        try {
            const bool good = fFiles->CheckPictureIntegrity();
            if (result) *result = good;
        } catch (const LException& e) {
            return int(e.GetErrorCode());
        }
        return 0;
    }
    // The picture's height from its sequence header.
    long StillHeight(const std::string& name) {
        tISO9660Node node{};
        EXPECT_EQ(fBuilder->GetNodeInfo(fFiles->GetPICTURESdir(), TCFString(name.c_str()), node), noErr) << name;
        EXPECT_TRUE(node.flags & kISO9660RealTime) << name;
        CISODir* dir = fBuilder->FindDir(fFiles->GetPICTURESdir(), false);
        for (long i = 1; dir && i <= fBuilder->GetNumSubnodes(fFiles->GetPICTURESdir()); ++i) {
            TCFString item;
            fBuilder->GetName(fFiles->GetPICTURESdir(), i, item);
            if (Utf8(item) != name) continue;
            // Raw sectors: the stream starts at byte 24 of the first.
            Handle data = static_cast<Handle>(dir->GetNodePtr(i)->dataSource);
            // Byte 24 follows a raw sector's 12 sync, 4 header and 8 subheader bytes. The next
            // word after the start code holds 12 bits of width, 12 of height and 8 others:
            // 0x1600F0xx shifted right by 8 and masked gives 0x0F0, or 240.
            if (GetHandleSize(data) % 2352 != 0 || ReadBE32(*data + 24) != 0x000001B3) return -1;
            return long(ReadBE32(*data + 28) >> 8) & 0xFFF;
        }
        return -1;
    }

    std::unique_ptr<CISOBuilder> fBuilder;
    std::unique_ptr<CCDplus> fFiles;
    std::string fZone;
    bool fHadZone = false;
};

TEST_F(PicturesTest, AJacketGetsTheStockStillsOfItsTimeZonesPlayers) {
    // Halifax takes the P still of 288 lines while New York takes N with 240, so the continent
    // alone does not decide.
    struct Case {
        const char* zone;
        const char* first;
        long height;
    } cases[] = {{"Asia/Tokyo", "N", 240}, {"Europe/Paris", "P", 288}, {"America/Halifax", "P", 288}, {"America/New_York", "N", 240},
                 {"America/Los_Angeles", "N", 240}};
    for (const Case& c : cases) {
        NewFolder();
        Zone(c.zone);
        AddPicture("JACKET01.00J");
        bool good = false;
        ASSERT_EQ(Check(&good), 0) << c.zone;
        EXPECT_TRUE(good);
        const std::string still = std::string("JACKET01.00") + c.first;
        const auto names = Pictures();
        EXPECT_NE(std::find(names.begin(), names.end(), still), names.end()) << c.zone;
        EXPECT_EQ(StillHeight(still), c.height) << c.zone;
        EXPECT_EQ(names.size(), 4u) << "one still of each pair";
    }
}

TEST_F(PicturesTest, PicturesThatDoNotFitTheirPairsAreRefused) {
    AddPicture("JACKET01.00J");
    AddPicture("JACKET01.00P");
    AddPicture("JACKET01.00N");
    EXPECT_EQ(Check(), 1);
    EXPECT_TRUE(fAlerts.AnyTextContains("Both stills of a picture pair"));

    NewFolder();
    AddPicture("JACKET01.00J");
    AddPicture("JACKET01.03N");
    AddPicture("NOTES.DOC");
    // Starts as true, so that a false afterwards can only come from the check's own answer: these
    // faults are reported without an exception.
    bool good = true;
    EXPECT_EQ(Check(&good), 0);
    EXPECT_FALSE(good);
    EXPECT_TRUE(fAlerts.AnyTextContains("“JACKET01.03J” is missing from the folder “PICTURES”"));
    EXPECT_TRUE(fAlerts.AnyTextContains("“NOTES.DOC” in the PICTURES folder"));

    NewFolder();
    AddPicture("JACKET02.00J");
    EXPECT_EQ(Check(), 1);
    EXPECT_TRUE(fAlerts.AnyTextContains("no front jacket picture JACKET01.00J"));
}

} // namespace
