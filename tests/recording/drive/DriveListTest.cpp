// The supported-drive list: loading it from a resource file, keeping the
// higher rank of two entries with one identification, and matching a drive's
// inquiry text against entries of which one begins with the other.
#include "src/foundation/core/LException.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/tDriveID.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/files/StCurrentResFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Entry {
    SInt32 description;
    SInt32 family;
    SInt32 rank;
    std::string name;
    std::string identification;
};

// Writes a length byte and then the text, without a bounds check. The name field runs from offset
// 16 to 48, so a name may have at most 31 characters.
void PutText(UInt8* field, const std::string& text) {
    field[0] = UInt8(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

// A 'KPl#' resource whose count may claim more records than it holds.
std::vector<UInt8> DriveList(const std::vector<Entry>& entries, long claimed = -1) {
    // The list is a 4-byte big-endian count followed by records of tDriveID::kSize bytes, so
    // record 1 starts at 4 + kSize. Bytes that are not written below stay zero.
    std::vector<UInt8> bytes(4 + tDriveID::kSize * entries.size(), 0);
    // A negative claimed count means the true one; any other value is written as it is, even when
    // it does not fit the records.
    WriteBE32(bytes.data(), UInt32(claimed < 0 ? long(entries.size()) : claimed));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        UInt8* r = bytes.data() + 4 + tDriveID::kSize * i;
        WriteBE32(r, UInt32(entries[i].description));
        WriteBE32(r + 4, UInt32(entries[i].family));
        WriteBE32(r + 8, UInt32(entries[i].rank));
        PutText(r + 16, entries[i].name);
        PutText(r + 48, entries[i].identification);
    }
    return bytes;
}

std::vector<UInt8> Pascal(const std::string& text) {
    std::vector<UInt8> p(1 + text.size());
    p[0] = UInt8(text.size());
    std::memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

class DriveList_ : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-drives-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // mkdtemp has replaced the X characters in pattern itself, so the folder is taken from it
        // only now.
        fFolder = pattern;
        std::string path = (fFolder / "drives.rsrc").string();
        ASSERT_EQ(CreateResourceFileAtPath(path.c_str()), 0);
        ASSERT_EQ(OpenResourceFileAtPath(path.c_str(), 3, &fRefNum), 0);
        // URecorder keeps its list between calls, so it is cleared here and again in TearDown.
        URecorder::Reset();
    }
    void TearDown() override {
        URecorder::Reset();
        // TearDown also runs when SetUp stopped early; fRefNum is then still -1 and there is no
        // file to close.
        if (fRefNum > 0)
            CloseResFile(fRefNum);
        std::filesystem::remove_all(fFolder);
    }

    void Load(const std::vector<UInt8>& list) {
        Handle h = NewHandle(long(list.size()));
        std::memcpy(*h, list.data(), list.size());
        // AddResource adds to the current resource file, so this one is made current first.
        // Afterwards the handle belongs to the Resource Manager and is not disposed of here.
        UseResFile(fRefNum);
        AddResource(h, 'KPl#', 128, nullptr);
        ASSERT_EQ(ResError(), 0);
        URecorder::Init();
    }

    // The entry a drive of this inquiry text matches; "" when none.
    std::string Match(const std::string& deviceText) {
        tDriveID id;
        // Device 0 is no device: the match rests on the inquiry text alone, given as a Pascal
        // string.
        if (!URecorder::GetDriveID(0, Pascal(deviceText).data(), id))
            return "";
        return std::string(reinterpret_cast<const char*>(id.name) + 1, id.name[0]);
    }

    std::filesystem::path fFolder;
    short fRefNum = -1;
};

TEST_F(DriveList_, TheLongerOfTwoTextsThatBeginAlikeIsTriedFirst) {
    // The shorter text is loaded first on purpose. Tried in this order, "ACME    CDR-4000" would
    // match X; it must find XY. "ACME    CDR-8" does not begin with the longer text and falls back
    // to X, and "ACME    CD" is shorter than both and matches nothing.
    Load(DriveList({{2000, 18, 0, "X", "ACME    CDR"},
                    {2000, 18, 0, "XY", "ACME    CDR-4"},
                    {2000, 39, 0, "Other", "BETA    WRITER"}}));
    struct Case {
        const char* device;
        const char* entry;
    } cases[] = {
        {"ACME    CDR-4000", "XY"}, {"ACME    CDR-4", "XY"},   {"acme    cdr-40", "XY"},
        {"ACME    CDR-8", "X"},     {"ACME    CDR", "X"},      {"ACME    CD", ""},
        {"BETA    WRITER 2", "Other"}, {"GAMMA   DRIVE", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Match(c.device), c.entry) << c.device;
}

TEST_F(DriveList_, OfTwoEntriesWithOneIdentificationTheHigherRankStays) {
    // The first three texts differ at most in case, so they count as one identification. Of ranks
    // 1, 5 and 3 the 5 stays, though it is neither first nor last. With equal ranks, 2 and 2, the
    // entry loaded first stays.
    Load(DriveList({{2000, 18, 1, "low", "ACME    CDR"},
                    {2001, 18, 5, "high", "acme    cdr"},
                    {2002, 18, 3, "middle", "ACME    CDR"},
                    {2003, 39, 2, "first", "BETA    DVD"},
                    {2004, 39, 2, "second", "BETA    DVD"}}));
    EXPECT_EQ(URecorder::SupportedDrives().size(), 2u);
    EXPECT_EQ(Match("ACME    CDR-1"), "high");
    EXPECT_EQ(Match("BETA    DVD-1"), "first");
}

TEST_F(DriveList_, ACountBeyondTheRecordsIsCutToThoseThere) {
    // The resource claims 40 records but holds two; reading by the count alone would run past its
    // end.
    Load(DriveList({{2000, 18, 0, "one", "ONE"}, {2000, 18, 0, "two", "TWO"}}, 40));
    EXPECT_EQ(URecorder::SupportedDrives().size(), 2u);
}

TEST_F(DriveList_, AnApplicationWithoutDrivesCannotStart) {
    // Load was not called, so the current file has no 'KPl#' resource, and Init throws -192, the
    // Resource Manager's code for a resource not found.
    UseResFile(fRefNum);
    try {
        URecorder::Init();
        FAIL() << "Init without a drive list";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -192);
    }
}

// The comparison ignores case and is not symmetric: entry "ACME" accepts device "ACME    CDR", but
// not the other way round. An empty entry text is the beginning of any device text and so matches
// each device.
TEST(SameDeviceID, TheDeviceTextMustBeginWithTheEntryText) {
    struct Case {
        const char* entry;
        const char* device;
        bool same;
    } cases[] = {
        {"ACME", "ACME    CDR", true}, {"acme", "ACME", true},   {"ACME    CDR", "ACME", false},
        {"ACME", "ACNE", false},        {"", "ANY", true},       {"GENERIC", "GENERIC*", true},
        {"\x8E", "E", true}, // an accented letter counts as its base letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameDeviceID(Pascal(c.entry).data(), Pascal(c.device).data()), c.same)
            << c.entry << " / " << c.device;
}

} // namespace
