// DVD-Video file sets laid out for players: player order at the front of the
// layout, padding between an information file and its backup, the start
// sectors written into the information files, backups equal to their
// patched information files, and file sets too damaged to patch.
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "builders/udf/UDFTestSupport.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/builders/dvdvideo/UDVDVideoFormatter.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/udf/CUDFBuilder.h"
#include "src/foundation/core/LException.h"
#include "tests/support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

constexpr long kSector = 2048;

// Answers every alert with one item.
class FixedAnswer : public InteractionPolicy {
public:
    explicit FixedAnswer(SInt16 item) : fItem(item) {}
    SInt16 AnswerAlert(const AlertRequest&) override { return fItem; }

private:
    SInt16 fItem;
};

// A manager information file of two sectors whose title search pointer
// table (sector 1) lists titles of the given title sets.
std::string ManagerIFO(const std::vector<int>& titleSets, UInt8 region) {
    std::string ifo(2 * kSector, '\0');
    auto* p = reinterpret_cast<UInt8*>(ifo.data());
    std::memcpy(p, "DVDVIDEO-VMG", 12);
    p[0x23] = region;
    int sets = 0;
    for (int t : titleSets) sets = std::max(sets, t);
    WriteBE16(p + 0x3E, UInt16(sets));
    WriteBE32(p + 0xC4, 1);
    WriteBE16(p + kSector, UInt16(titleSets.size()));
    for (size_t i = 0; i < titleSets.size(); ++i)
        p[kSector + 8 + 12 * i + 6] = UInt8(titleSets[i]);
    return ifo;
}

std::string TitleIFO() {
    std::string ifo(kSector, '\0');
    std::memcpy(ifo.data(), "DVDVIDEO-VTS", 12);
    return ifo;
}

class DVDVideoLayoutTest : public ScratchFolderTest {
protected:
    DVDVideoLayoutTest() : ScratchFolderTest("kavor-dvdvideo") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionObserver(&fAlerts);
    }
    void TearDown() override {
        CloseResFile(fResources);
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        ScratchFolderTest::TearDown();
    }

    // A root holding VIDEO_TS with the files given (name, bytes), and the
    // extra root folders.
    void MakeTree(const std::map<std::string, std::string>& files, const std::vector<std::string>& extra = {}) {
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("MOVIE"), nullptr, nullptr), noErr);
        for (const std::string& folder : extra)
            ASSERT_EQ(fBuilder.AddDirectory(0, TCFString(folder.c_str()), nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("VIDEO_TS"), nullptr, &fVideoTS), noErr);
        for (const auto& [name, bytes] : files) {
            Handle data = NewHandle(long(bytes.size()));
            std::memcpy(*data, bytes.data(), bytes.size());
            ASSERT_EQ(fBuilder.AddMemoryFile(fVideoTS, TCFString(name.c_str()), data, 1, nullptr), noErr);
        }
    }

    long Start(const char* name) {
        long start = 0;
        Int64 length;
        EXPECT_EQ(fBuilder.GetNodePosition(fVideoTS, TCFString(name), start, length), noErr) << name;
        return start;
    }

    std::string Bytes(const char* name) {
        Handle h = fBuilder.LoadFileIntoMemory(fVideoTS, TCFString(name));
        return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string();
    }

    CUDFBuilder fBuilder;
    UInt32 fVideoTS = 0;
    AlertRecorder fAlerts;
    short fResources = 0;
};

// Manager without a menu, one title set with a menu and three title parts.
TEST_F(DVDVideoLayoutTest, PlayerOrderPaddingAndStarts) {
    std::string manager = ManagerIFO({1, 1}, 0xFE), title = TitleIFO();
    MakeTree({{"VIDEO_TS.IFO", manager}, {"VIDEO_TS.BUP", manager}, {"VTS_01_0.IFO", title},
              {"VTS_01_0.BUP", title}, {"VTS_01_0.VOB", std::string(3 * kSector, 'm')},
              {"VTS_01_1.VOB", std::string(5 * kSector, '1')}, {"VTS_01_2.VOB", std::string(kSector, '2')},
              {"VTS_01_3.VOB", std::string(100, '3')}, {"VTS_01_5.VOB", std::string(kSector, '5')}});
    fBuilder.PrepareToBuild();
    const long ifo = Start("VIDEO_TS.IFO");
    // No menu: 16 sectors between the manager and its backup.
    EXPECT_EQ(Start("VIDEO_TS.BUP"), ifo + 2 + 16);
    const long vts = Start("VTS_01_0.IFO");
    EXPECT_EQ(vts, Start("VIDEO_TS.BUP") + 2);
    EXPECT_EQ(Start("VTS_01_0.VOB"), vts + 1);
    EXPECT_EQ(Start("VTS_01_1.VOB"), vts + 4);
    EXPECT_EQ(Start("VTS_01_2.VOB"), vts + 9);
    EXPECT_EQ(Start("VTS_01_3.VOB"), vts + 10);
    // Menu and titles come to 9 sectors: padding before the backup.
    EXPECT_EQ(Start("VTS_01_0.BUP"), vts + 11 + 16);
    // VTS_01_5 is not a part after a missing fourth: it follows the set.
    EXPECT_GT(Start("VTS_01_5.VOB"), Start("VTS_01_0.BUP"));

    std::string patched = Bytes("VIDEO_TS.IFO");
    const auto* m = reinterpret_cast<const UInt8*>(patched.data());
    EXPECT_EQ(ReadBE32(m + 0xC0), 0u);
    for (int entry = 0; entry < 2; ++entry)
        EXPECT_EQ(ReadBE32(m + kSector + 8 + 12 * entry + 8), UInt32(vts - ifo));
    EXPECT_EQ(Bytes("VIDEO_TS.BUP"), patched);
    std::string set = Bytes("VTS_01_0.IFO");
    const auto* v = reinterpret_cast<const UInt8*>(set.data());
    EXPECT_EQ(ReadBE32(v + 0xC0), 1u);
    EXPECT_EQ(ReadBE32(v + 0xC4), 4u);
    EXPECT_EQ(Bytes("VTS_01_0.BUP"), set);
    EXPECT_EQ(fBuilder.GetRegionCode(), 0xFE);
    EXPECT_TRUE(fBuilder.IsLocked(fVideoTS, 1));

    // VIDEO_TS comes first among the root's identifiers though MOVIE sorts
    // before it... and the volume reads back with valid descriptors.
    isotest::WriteImage(fBuilder, Path("dvd.iso"), 2048);
    EXPECT_EQ(udftest::Walk(Path("dvd.iso"), {"s['tree']['/']['names'][0]"})[0], "\"VIDEO_TS\"");
}

TEST_F(DVDVideoLayoutTest, MenuOfSixteenSectorsNeedsNoPadding) {
    std::string manager = ManagerIFO({}, 0);
    MakeTree({{"VIDEO_TS.IFO", manager}, {"VIDEO_TS.BUP", manager},
              {"VIDEO_TS.VOB", std::string(16 * kSector, 'v')}});
    fBuilder.PrepareToBuild();
    const long ifo = Start("VIDEO_TS.IFO");
    EXPECT_EQ(Start("VIDEO_TS.VOB"), ifo + 2);
    EXPECT_EQ(Start("VIDEO_TS.BUP"), ifo + 18);
    std::string patched = Bytes("VIDEO_TS.IFO");
    EXPECT_EQ(ReadBE32(reinterpret_cast<const UInt8*>(patched.data()) + 0xC0), 2u);
}

TEST_F(DVDVideoLayoutTest, DVDVideoOnlyAllowsAnAudioFolderBeside) {
    struct Case {
        std::vector<std::string> extra;
        bool only;
    } cases[] = {{{}, true}, {{"AUDIO_TS"}, true}, {{"AUDIO_TS", "EXTRAS"}, false}, {{"EXTRAS"}, false}};
    for (const Case& c : cases) {
        CUDFBuilder builder;
        ASSERT_EQ(builder.AddDirectory(0, TCFString("MOVIE"), nullptr, nullptr), noErr);
        for (const std::string& folder : c.extra)
            ASSERT_EQ(builder.AddDirectory(0, TCFString(folder.c_str()), nullptr, nullptr), noErr);
        UInt32 dir = 0;
        ASSERT_EQ(builder.AddDirectory(0, TCFString("VIDEO_TS"), nullptr, &dir), noErr);
        ASSERT_EQ(builder.AddMemoryFile(dir, TCFString("VIDEO_TS.IFO"), NewHandle(0), 1, nullptr), noErr);
        EXPECT_TRUE(UDVDVideoFormatter::IsDVDVideo(&builder, nullptr));
        EXPECT_EQ(UDVDVideoFormatter::IsDVDVideoOnly(&builder), c.only) << c.extra.size();
    }
}

// Information files too short for their fields, or whose title table runs
// past their end, are not patched: the user is asked, and either stops the
// build or has the volume built as it is.
TEST_F(DVDVideoLayoutTest, DamagedInformationFilesAreRefusedBeforePatching) {
    std::string shortFile(0xC7, '\0');
    std::string pastEnd = ManagerIFO({1}, 0);
    WriteBE16(reinterpret_cast<UInt8*>(pastEnd.data()) + kSector, 200); // 200 entries in 2 sectors
    struct Case {
        const char* what;
        std::string manager;
        SInt16 answer;
    } cases[] = {{"short, stop", shortFile, 2},
                 {"table past end, stop", pastEnd, 2},
                 {"table past end, continue", pastEnd, UDVDVideoFormatter::kContinueItem}};
    for (const Case& c : cases) {
        CUDFBuilder builder;
        fAlerts.shown.clear();
        FixedAnswer answer(c.answer);
        SetInteractionPolicy(&answer);
        ASSERT_EQ(builder.AddDirectory(0, TCFString("MOVIE"), nullptr, nullptr), noErr);
        UInt32 dir = 0;
        ASSERT_EQ(builder.AddDirectory(0, TCFString("VIDEO_TS"), nullptr, &dir), noErr);
        for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
            Handle data = NewHandle(long(c.manager.size()));
            std::memcpy(*data, c.manager.data(), c.manager.size());
            ASSERT_EQ(builder.AddMemoryFile(dir, TCFString(name), data, 1, nullptr), noErr);
        }
        std::string title = TitleIFO();
        for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
            Handle data = NewHandle(long(title.size()));
            std::memcpy(*data, title.data(), title.size());
            ASSERT_EQ(builder.AddMemoryFile(dir, TCFString(name), data, 1, nullptr), noErr);
        }
        bool stopped = false;
        try {
            builder.PrepareToBuild();
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), 1) << c.what;
            stopped = true;
        }
        EXPECT_EQ(stopped, c.answer != UDVDVideoFormatter::kContinueItem) << c.what;
        ASSERT_EQ(fAlerts.shown.size(), 1u) << c.what;
        EXPECT_EQ(fAlerts.shown[0].alertID, UDVDVideoFormatter::kBadFileSetAlert) << c.what;
        // The files are left as they were: nothing written past the end.
        Handle h = builder.LoadFileIntoMemory(dir, TCFString("VIDEO_TS.IFO"));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), c.manager) << c.what;
        if (!stopped) {
            isotest::WriteImage(builder, Path("damaged.iso"), 2048);
            udftest::Walk(Path("damaged.iso"), {});
        }
    }
}

} // namespace
