// The application preferences: the settings record as the preferences file
// keeps it (defaults, older and shorter records, reserved bytes, saving that
// fails for good), and the named values with their rules.
#include "tests/app/PrefsFixture.h"

#include "base/Endian.h"
#include "src/app/CKavorPrefs.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/network/server/CSizzlevoireHub.h"
#include "tests/support/Utf8.h"

#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>

namespace {

// A version-3 record of the given length with every byte set from its offset.
std::vector<UInt8> PatternRecord(size_t length) {
    // Byte i is i * 7 + 1 modulo 256, so byte 38 is 267 - 256 = 11. Neighbouring bytes differ,
    // which makes a shifted or zeroed range visible. The length must be at least 2, as the version
    // goes over the first two bytes.
    std::vector<UInt8> record(length);
    for (size_t i = 0; i < length; ++i)
        record[i] = UInt8(i * 7 + 1);
    WriteBE16(record.data(), 3);
    return record;
}

// Writes two digits a byte, the high one first, so 11 becomes "0b". The range must lie inside the
// vector, as it is not checked.
std::string Hex(const std::vector<UInt8>& bytes, size_t offset, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = offset; i < offset + length; ++i)
        out += std::string{digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return out;
}

// The first line the service on 127.0.0.1:port sends, or "refused".
std::string Banner(UInt16 port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval wait{10, 0};
    // Limits each read to ten seconds, so a service that accepts but stays silent cannot hang the
    // test.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Stands only if the connection fails. A service that accepts and sends nothing gives an empty
    // line instead, so the two cases stay apart.
    std::string line = "refused";
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        line.clear();
        char c = 0;
        // Reads byte by byte so as to take nothing past the line's end, and keeps the newline. If
        // the connection closes or the wait runs out, what has come so far is returned.
        while (recv(fd, &c, 1, 0) == 1) {
            line += c;
            if (c == '\n') break;
        }
    }
    close(fd);
    return line;
}

// Gives 0 when the action returns normally. An exception of another type is not caught here and
// fails the test.
SInt32 ThrownCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

class KavorPrefs : public PrefsTest {
protected:
    // Each call reads the preferences afresh and so stands for a program start. A record has to be
    // planted before the call to have an effect.
    std::unique_ptr<CKavorPrefs> Load() { return std::make_unique<CKavorPrefs>(true); }
};

TEST_F(KavorPrefs, WithoutAFileTheDefaultsHoldAndAnEmptyPreferencesFileIsMade) {
    auto prefs = Load();
    EXPECT_EQ(prefs->GetMarkerSetting(), 8);
    EXPECT_EQ(prefs->GetDefaultPause(), 150);
    EXPECT_EQ(prefs->GetStartupAction(), 1);
    EXPECT_EQ(prefs->GetFadeSetting(), 1);
    EXPECT_EQ(prefs->GetFramesPerSecond(), 75);
    EXPECT_EQ(prefs->GetPreviewEndSeconds(), 4);
    EXPECT_EQ(prefs->GetPreviewStartSeconds(), 4);
    EXPECT_EQ(prefs->GetLeftVolume(), 256);
    EXPECT_EQ(prefs->GetRightVolume(), 256);
    EXPECT_TRUE(prefs->GetPreferDAO());
    EXPECT_FALSE(prefs->GetEnableBurnProof());
    EXPECT_TRUE(prefs->GetDitherAudio());
    EXPECT_FALSE(prefs->GetShowTattoMenuItem());
    EXPECT_FALSE(prefs->GetWriteCDText());
    EXPECT_EQ(prefs->GetQuickFadeTime(), 441000);
    EXPECT_EQ(prefs->GetRamCacheSize(), 33554432);
    EXPECT_EQ(prefs->GetDefaultWriter(), 0u);
    Rect xfade{};
    // With no window position saved the answer is false, not an empty rectangle reported as valid.
    EXPECT_FALSE(prefs->GetXfadeRect(xfade));

    EXPECT_TRUE(Exists("config/Kavor/Kavor Preferences"));
    // Starts as true, so the reader itself has to report the record as missing: loading makes the
    // file but puts no settings record in it.
    bool found = true;
    ReadResource('PREF', 129, &found);
    EXPECT_FALSE(found);
    // The Finder info of the file says what it is and whose.
    EXPECT_NE(Run("python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); print(d.find(b'prefZAv3') > 0)\" '" +
                  PrefsFolder() + "/._Kavor Preferences'"),
              "False\n");
}

TEST_F(KavorPrefs, AnOlderRecordIsIgnoredWholeAndTheNextSaveWritesVersionThree) {
    // The full 174 bytes, so that version 2 alone is the reason for passing the record over.
    std::vector<UInt8> old = PatternRecord(174);
    WriteBE16(old.data(), 2);
    WriteResource('PREF', 129, old);
    // Record 130 holds the ISO defaults. Its 0x55 bytes must not get through either when the
    // settings record beside it is too old.
    WriteResource('PREF', 130, std::vector<UInt8>(512, 0x55));

    auto prefs = Load();
    EXPECT_EQ(prefs->GetMarkerSetting(), 8);
    EXPECT_EQ(prefs->GetDefaultPause(), 150);
    EXPECT_TRUE(prefs->GetPreferDAO());
    tISOBuilderConfiguration iso{};
    prefs->GetISODefaults(iso);
    EXPECT_EQ(iso.bytes[0], 0);

    prefs->SaveToDisk(true);
    std::vector<UInt8> saved = ReadResource('PREF', 129);
    // The save replaces the old contents: version 3 with the default marker setting 8 in the
    // settings record, and zeros in place of the 0x55 bytes.
    ASSERT_EQ(saved.size(), 174u);
    EXPECT_EQ(ReadBE16(saved.data()), 3);
    EXPECT_EQ(ReadBE16(saved.data() + 2), 8);
    EXPECT_EQ(ReadResource('PREF', 130), std::vector<UInt8>(512, 0));
}

TEST_F(KavorPrefs, AShortRecordGivesItsOwnBytesAndZerosAfterThem) {
    // 100 of the 174 bytes, zero but for the version, the marker setting at offset 2 and the pause
    // at offset 4.
    std::vector<UInt8> record(100, 0);
    WriteBE16(record.data(), 3);
    WriteBE16(record.data() + 2, 3);
    WriteBE32(record.data() + 4, 300);
    WriteResource('PREF', 129, record);

    auto prefs = Load();
    EXPECT_EQ(prefs->GetMarkerSetting(), 3);
    EXPECT_EQ(prefs->GetDefaultPause(), 300);
    // The defaults here are true, true and 441000. A record of the right version takes the place
    // of the defaults altogether, so bytes that are zero or absent read as zero and do not bring a
    // default back.
    EXPECT_FALSE(prefs->GetPreferDAO());
    EXPECT_FALSE(prefs->GetDitherAudio());
    EXPECT_EQ(prefs->GetQuickFadeTime(), 0);
}

TEST_F(KavorPrefs, ReservedBytesTravelFromTheFileBackToItUnchanged) {
    std::vector<UInt8> planted = PatternRecord(174);
    // The seed is kept within 1 to 17, because one outside that range would be saved as 1 and not
    // as it was planted.
    WriteBE16(planted.data() + tPrefsRecord::kDiscTypeSeed, 5);
    WriteResource('PREF', 129, planted);
    WriteResource('PREF', 133, std::vector<UInt8>(132, 0x21));

    auto prefs = Load();
    // Two known fields change, so the save has to write new values between reserved bytes that
    // stay as they were.
    prefs->SetPreferDAO(false);
    prefs->SetMarkerSetting(2);
    prefs->SaveToDisk(true);

    std::string report = RunPrefReader();
    EXPECT_NE(report.find("resource PREF 129: 174 bytes"), std::string::npos) << report;
    EXPECT_NE(report.find("resource PREF 130: 512 bytes"), std::string::npos) << report;
    EXPECT_NE(report.find("resource PREF 132: 132 bytes"), std::string::npos) << report;
    EXPECT_NE(report.find("resource PREF 133: 132 bytes"), std::string::npos) << report;
    EXPECT_NE(report.find("version 3\n"), std::string::npos) << report;
    struct Range {
        const char* label;
        // The label gives the first and last offset, both included, so "44-135" is 135 - 44 + 1 =
        // 92 bytes.
        size_t offset, length;
    };
    for (Range r : {Range{"38", 38, 2}, Range{"44-135", 44, 92}, Range{"136-138", 136, 3}, Range{"141-143", 141, 3},
                    Range{"145-157", 145, 13}, Range{"161", 161, 1}}) {
        // The newline at the end makes the match cover the whole range, so extra bytes printed
        // after it would fail the test.
        EXPECT_NE(report.find(std::string("reserved ") + r.label + ": " + Hex(planted, r.offset, r.length) + "\n"),
                  std::string::npos)
            << r.label << "\n" << report;
    }
    std::vector<UInt8> saved = ReadResource('PREF', 129);
    ASSERT_EQ(saved.size(), 174u);
    EXPECT_EQ(saved[tPrefsRecord::kPreferDAO], 0);
    EXPECT_EQ(ReadBE16(saved.data() + tPrefsRecord::kMarkerSetting), 2);
    EXPECT_EQ(ReadResource('PREF', 133), std::vector<UInt8>(132, 0x21));
}

TEST_F(KavorPrefs, RecordValuesSurviveASaveAndTheNextStart) {
    {
        // These preferences are gone at the end of the block, so what the second load finds can
        // have come only from the files.
        auto prefs = Load();
        prefs->SetEnableBurnProof(true);
        prefs->SetWriteCDText(true);
        // A negative value shows that the sign survives the way through the record.
        prefs->SetFramesPerSecond(-30);
        prefs->SetDefaultWriter(0x00030001);
        prefs->SetDefaultFileSystemType(4);
        Rect xfade{100, 200, 300, 500};
        prefs->SetXfadeRect(xfade);
        tISOBuilderConfiguration iso{};
        // The values wrap at 256, so byte 511 holds 255.
        for (long i = 0; i < tISOBuilderConfiguration::kSize; ++i)
            iso.bytes[i] = UInt8(i);
        prefs->SetISODefaults(iso);
        Handle settings = nullptr;
        // Copies five bytes, leaving out the terminating zero; the size read back must be five as
        // well.
        ASSERT_EQ(PtrToHand("atoms", &settings, 5), noErr);
        prefs->SetVCDExporterSettings(settings);
        // The handle is disposed of before the save, so the preferences must by then hold the data
        // on their own.
        DisposeHandle(settings);
        prefs->SaveToDisk(true);
    }
    auto prefs = Load();
    EXPECT_TRUE(prefs->GetEnableBurnProof());
    EXPECT_TRUE(prefs->GetWriteCDText());
    EXPECT_EQ(prefs->GetFramesPerSecond(), -30);
    EXPECT_EQ(prefs->GetDefaultWriter(), 0x00030001u);
    EXPECT_EQ(prefs->GetDefaultFileSystemType(), 4);
    Rect xfade{};
    EXPECT_TRUE(prefs->GetXfadeRect(xfade));
    EXPECT_EQ(xfade.left, 200);
    EXPECT_EQ(xfade.bottom, 300);
    tISOBuilderConfiguration iso{};
    prefs->GetISODefaults(iso);
    EXPECT_EQ(iso.bytes[511], UInt8(511));
    EXPECT_EQ(iso.bytes[512], 0);
    Handle settings = prefs->GetVCDExporterSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(std::string(*settings, size_t(GetHandleSize(settings))), "atoms");
    // The getter's handle is the caller's to dispose of.
    DisposeHandle(settings);
}

TEST_F(KavorPrefs, OnceTheFileCannotBeSavedEveryLaterSaveFailsToo) {
    auto prefs = Load();
    prefs->SaveToDisk(true);
    // A folder where the resource fork's file should be: neither readable
    // as a fork nor replaceable.
    std::string fork = PrefsFolder() + "/._Kavor Preferences";
    Run("mv '" + fork + "' '" + Path("aside") + "' && mkdir '" + fork + "' && touch '" + fork + "/x'");
    EXPECT_NE(ThrownCode([&] { prefs->SaveToDisk(true); }), 0);
    // With false as the argument, no exception comes out although the file is in the same state.
    EXPECT_EQ(ThrownCode([&] { prefs->SaveToDisk(false); }), 0);

    Run("rm -r '" + fork + "' && mv '" + Path("aside") + "' '" + fork + "'");
    // The fork is whole again, yet the save still fails, now with fnfErr. The failure is
    // remembered by this preferences object and does not depend on the state of the disk any more.
    EXPECT_EQ(ThrownCode([&] { prefs->SaveToDisk(true); }), fnfErr);
}

TEST_F(KavorPrefs, TheDiscTypeIsSeededFromTheRecordAndAStrangeStoredValueReadsAsOne) {
    struct Case {
        const char* what;
        // The seed lies in the settings record and counts only when no "disc type" is stored among
        // the named values: a stored 19 wins over seed 13.
        short seed;
        SInt64 stored; // 0: none
        short answer;
        SInt64 storedAfter;
    };
    const Case cases[] = {
        {"seed 9", 9, 0, 18, 18},     {"the default seed", 13, 0, 13, 13}, {"seed 0", 0, 0, 18, 18},
        {"seed 20", 20, 0, 18, 18},   {"stored 25", 13, 25, 1, 25},       {"stored 19", 13, 19, 19, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UInt8> record = PatternRecord(174);
        WriteBE16(record.data() + tPrefsRecord::kDiscTypeSeed, UInt16(c.seed));
        WriteResource('PREF', 129, record);
        // Storing null removes what the case before left behind; otherwise that value would hide
        // this case's seed.
        Store("disc type", nullptr);
        if (c.stored)
            StoreNumber("disc type", c.stored);
        auto prefs = Load();
        EXPECT_EQ(prefs->GetDiscType(), c.answer);
        // A seed's answer is stored as the named value, so seed 9 leaves 18 there. A stored 25
        // reads as 1 but stays 25: reading does not repair it.
        EXPECT_EQ(StoredNumber("disc type"), c.storedAfter);
    }
}

TEST_F(KavorPrefs, ASeedOutsideOneToSeventeenIsSavedAsOne) {
    std::vector<UInt8> record = PatternRecord(174);
    // 18 is the first value above the range, and 1 to 17 are saved as they are.
    WriteBE16(record.data() + tPrefsRecord::kDiscTypeSeed, 18);
    WriteResource('PREF', 129, record);
    // Nothing is changed between loading and saving, so the correction belongs to those two steps
    // alone.
    Load()->SaveToDisk(true);
    EXPECT_EQ(ReadBE16(ReadResource('PREF', 129).data() + tPrefsRecord::kDiscTypeSeed), 1);
}

TEST_F(KavorPrefs, NamedValuesFollowTheirRules) {
    auto prefs = Load();
    struct Case {
        const char* key;
        // The mark for no value has to differ from 0, because 0 is a stored value with a rule of
        // its own: "video format" 0 reads as 1.
        SInt64 stored; // -999999: none
        // Each getter is wrapped to return a long, so getters of different types and those with
        // two results fit in one table.
        std::function<long()> get;
        long answer;
    };
    const Case cases[] = {
        {"Clean Converted Items", 7, [&] { return prefs->GetConvertedItemsCleanWhen(); }, 2},
        {"Clean Converted Items", -999999, [&] { return prefs->GetConvertedItemsCleanWhen(); }, 2},
        {"Clean Converted Items", 4, [&] { return prefs->GetConvertedItemsCleanWhen(); }, 4},
        {"Video Y noise filter", 6, [&] { long y, uv; prefs->GetVideoFilterNoiseBits(y, uv); return y; }, 4},
        {"Video UV noise filter", -1, [&] { long y, uv; prefs->GetVideoFilterNoiseBits(y, uv); return uv; }, 3},
        {"Video UV noise filter", 5, [&] { long y, uv; prefs->GetVideoFilterNoiseBits(y, uv); return uv; }, 5},
        {"audio format", 4, [&] { return long(prefs->GetAudioFormat()); }, 1},
        {"video format", 3, [&] { return long(prefs->GetVideoFormat()); }, 3},
        {"video format", 0, [&] { return long(prefs->GetVideoFormat()); }, 1},
        {"on-disc menu", 2, [&] { return long(prefs->GetMakeOnDiscMenu()); }, 0},
        {"on-disc menu", -999999, [&] { return long(prefs->GetMakeOnDiscMenu()); }, 1},
        {"add data", 1, [&] { return long(prefs->GetAddDataContent()); }, 1},
        {"add photos", -999999, [&] { return long(prefs->GetAddPhotos()); }, 0},
        {"tv format", 3, [&] { return long(prefs->GetTVFormat()); }, 2},
        {"tv format", 1, [&] { return long(prefs->GetTVFormat()); }, 1},
        {"last CD medium sectors", -999999, [&] { return prefs->GetFillIndicatorCDSectors(); }, 360000},
        {"last DVD medium sectors", -999999, [&] { return prefs->GetFillIndicatorDVDSectors(); }, 2302010},
        {"after writing", -999999, [&] { return long(prefs->GetAfterWriteOption()); }, 3},
        {"KavorAnywhere acceptance timeout", -999999, [&] { return prefs->GetAcceptKavorAnywhereTimeout(); }, 10},
        {"CD write speed", -999999, [&] { return long(prefs->GetCDWriteSpeed()); }, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored " + std::to_string(c.stored));
        // Many cases share a key, so the value of the case before is removed first.
        Store(c.key, nullptr);
        if (c.stored != -999999)
            StoreNumber(c.key, c.stored);
        // The preferences were loaded before the values were planted, so a getter has to look its
        // value up when called. For the noise filters, Y stored as 6 reads as 4, UV stored as -1
        // reads as 3, and UV stored as 5 stays 5.
        EXPECT_EQ(c.get(), c.answer);
    }
    // A text can stand for a switch too: "yes" reads as true.
    StoreText("close disc", "yes");
    EXPECT_TRUE(prefs->GetCloseDisc());
}

TEST_F(KavorPrefs, SettersStoreAtOnceAndClampWhereTheirRulesSay) {
    auto prefs = Load();
    // The setter has a correction of its own: 0 is stored as 5, while an out-of-range 7 already in
    // the store reads as 2.
    prefs->SetConvertedItemsCleanWhen(0);
    EXPECT_EQ(StoredNumber("Clean Converted Items"), 5);
    prefs->SetConvertedItemsCleanWhen(3);
    EXPECT_EQ(StoredNumber("Clean Converted Items"), 3);
    prefs->SetCDWriteSpeed(48);
    prefs->SetDVDWriteSpeed(8);
    EXPECT_EQ(prefs->GetCDWriteSpeed(), 48);
    EXPECT_EQ(prefs->GetDVDWriteSpeed(), 8);
    prefs->SetMakeOnDiscMenu(false);
    EXPECT_EQ(StoredNumber("on-disc menu"), 0);
    // The version is stored as one whole number, with its four bytes neither split nor reordered.
    prefs->SetLastSetupAssistantRunVersion(0x01238004);
    EXPECT_EQ(prefs->GetLastSetupAssistantRunVersion(), 0x01238004u);
    EXPECT_EQ(StoredNumber("last setup assistant run version"), 0x01238004);
}

TEST_F(KavorPrefs, VolumesOfZeroAndAboveFiveHundredTwelveAreCorrected) {
    struct Case {
        unsigned short set, answer;
    };
    auto prefs = Load();
    // 0 becomes the default 256 and values above 512 become 512, while the two ends, 1 and 512,
    // are kept.
    for (Case c : {Case{0, 256}, Case{600, 512}, Case{512, 512}, Case{1, 1}}) {
        SCOPED_TRACE(c.set);
        prefs->SetLeftVolume(c.set);
        prefs->SetRightVolume(c.set);
        EXPECT_EQ(prefs->GetLeftVolume(), c.answer);
        EXPECT_EQ(prefs->GetRightVolume(), c.answer);
    }
    // A stored value out of range is corrected as it is read.
    std::vector<UInt8> record = PatternRecord(174);
    WriteBE16(record.data() + tPrefsRecord::kLeftVolume, 0);
    WriteBE16(record.data() + tPrefsRecord::kRightVolume, 9000);
    WriteResource('PREF', 129, record);
    prefs = Load();
    EXPECT_EQ(prefs->GetLeftVolume(), 256);
    EXPECT_EQ(prefs->GetRightVolume(), 512);
    // The corrected values are written back, so the file then holds 256 and 512 in place of 0 and
    // 9000.
    prefs->SaveToDisk(true);
    std::vector<UInt8> saved = ReadResource('PREF', 129);
    EXPECT_EQ(ReadBE16(saved.data() + tPrefsRecord::kLeftVolume), 256);
    EXPECT_EQ(ReadBE16(saved.data() + tPrefsRecord::kRightVolume), 512);
}

TEST_F(KavorPrefs, AnUnsetTVFormatFollowsTheTimeZone) {
    const char* old = getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer tells only whether TZ was set at all.
    std::string saved = old ? old : "";
    struct Case {
        const char* zone;
        short format;
    };
    auto prefs = Load();
    // In these zone texts a positive number lies west of Greenwich: "GMT+5" is five hours behind
    // and gives 1, "GMT+4" gives 2. On the eastern side "MSK-3" still gives 2 and "GST-4" gives 1.
    for (Case c : {Case{"CET-1", 2}, Case{"EST5", 1}, Case{"GMT+4", 2}, Case{"GMT+5", 1}, Case{"MSK-3", 2},
                   Case{"GST-4", 1}}) {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        // Makes the C library take up the changed TZ before the format is asked for.
        tzset();
        Store("tv format", nullptr);
        EXPECT_EQ(prefs->GetTVFormat(), c.format);
        // A stored 0 counts as unset and follows the time zone like a missing value.
        StoreNumber("tv format", 0);
        EXPECT_EQ(prefs->GetTVFormat(), c.format);
    }
    // The environment belongs to the whole process, so the zone is put back for the tests that
    // follow, or removed if there was none.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(KavorPrefs, TheCrossfadeWindowComesBackOnlyWhereItsTitleBarCanBeGrabbed) {
    auto prefs = Load();
    struct Case {
        // The order is top, left, bottom, right. A top of 41 is accepted and 40 is not; a window
        // reaching in from the left is accepted with its right edge at 25 but not at 20.
        Rect rect;
        bool answer;
    };
    // The headless main screen is 1280 x 800 with a 22-pixel menu bar.
    const Case cases[] = {
        {{100, 100, 300, 400}, true},  {{41, 100, 300, 400}, true},      {{40, 100, 300, 400}, false},
        {{100, -30, 300, 20}, false},  {{100, -30, 300, 25}, true},     {{100, 1260, 300, 1500}, false},
        {{100, 1200, 300, 1290}, true}, {{100, 100, 100, 400}, false}, {{0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.top << " " << c.rect.left << " " << c.rect.right);
        Rect stored = c.rect;
        prefs->SetXfadeRect(stored);
        Rect out{};
        // The rectangle is filled in even when the answer is false, so a caller has to go by the
        // answer and not by the contents of out.
        EXPECT_EQ(prefs->GetXfadeRect(out), c.answer);
        EXPECT_EQ(out.top, c.rect.top);
        EXPECT_EQ(out.right, c.rect.right);
    }
}

TEST_F(KavorPrefs, TheDiskCacheVolumeIsResolvedAtEveryLoad) {
    struct Case {
        const char* what;
        short location;
        bool aliasPlanted;
        bool volume;
    };
    const Case cases[] = {
        {"the system volume", 0, false, true},
        {"no volume", 2, false, false},
        {"an aliased volume without its alias", 3, false, false},
        {"an unknown location", 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UInt8> record = PatternRecord(174);
        WriteBE16(record.data() + tPrefsRecord::kDiskCacheLocation, UInt16(c.location));
        WriteResource('PREF', 129, record);
        // The volume is settled while loading, so each case needs a load of its own. Volume 0
        // means none, which is the answer for location 2, for the unknown 7, and for 3 when its
        // alias is missing.
        EXPECT_EQ(Load()->GetDiskCacheVolume() != 0, c.volume);
    }
}

// Turning sharing on starts the service before the switch is stored; turning
// it off stops it, and the port no longer answers.
TEST_F(KavorPrefs, TurningSharingOnStartsTheServiceAndOffStopsIt) {
    // The thread support is set up before sharing is turned on and the service starts.
    LXThread::Init();
    // Port 0 lets the system choose a free port, so the test does not collide with a service
    // already running. The real number is read from the hub below.
    StoreNumber(CSizzlevoireHub::kPortKey, 0);
    auto prefs = Load();
    CSizzlevoireHub& hub = CSizzlevoireHub::Get();
    EXPECT_EQ(ThrownCode([&] { prefs->SetSizzlevoireEnabled(true); }), 0);
    EXPECT_TRUE(prefs->GetSizzlevoireEnabled());
    ASSERT_TRUE(hub.IsServing());
    // Noted while the hub is serving, because the same port is tried again once it has stopped.
    const UInt16 port = hub.GetPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(Banner(port), "SIZZLEVOIRE 1.0\n");

    EXPECT_EQ(ThrownCode([&] { prefs->SetSizzlevoireEnabled(false); }), 0);
    EXPECT_FALSE(prefs->GetSizzlevoireEnabled());
    EXPECT_FALSE(hub.IsServing());
    // Beyond the hub's own report, this shows that nothing listens on the port any longer.
    EXPECT_EQ(Banner(port), "refused");
    // The password switch can be set while sharing is off, and setting it throws nothing.
    EXPECT_EQ(ThrownCode([&] { prefs->SetSizzlevoireRequiresPassword(true); }), 0);
    EXPECT_TRUE(prefs->GetSizzlevoireRequiresPassword());
}

TEST_F(KavorPrefs, TheConvertedItemsFolderIsKeptAsAnAlias) {
    auto prefs = Load();
    TFSSpec folder;
    // None kept: the default folder in the user's Documents folder, kept
    // from then on.
    {
        const char* home = getenv("HOME");
        const std::string oldHome = home ? home : "";
        Run("mkdir '" + Path("home") + "'");
        // HOME points into the test's folder for this one call, so the default folder is not made
        // in the real user's Documents.
        setenv("HOME", Path("home").c_str(), 1);
        const bool found = prefs->GetConvertedItemsFolder(folder, 0);
        if (home) setenv("HOME", oldHome.c_str(), 1);
        else unsetenv("HOME");
        // Checked only after HOME is back, since a failed ASSERT leaves the test at once and would
        // leave the changed HOME to later tests.
        ASSERT_TRUE(found);
        // rfind with position 0 finds the text only at the very start, so a result of 0 means the
        // path begins with it.
        EXPECT_EQ(Utf8(folder.GetFullPath(kCFURLPOSIXPathStyle)).rfind(Path("home/Documents/"), 0), 0u)
            << Utf8(folder.GetFullPath(kCFURLPOSIXPathStyle));
        EXPECT_TRUE(folder.Exists());
        CFPropertyListRef kept = Stored("Converted Items Folder");
        ASSERT_NE(kept, nullptr);
        // The folder is kept as alias data, not as the text of a path.
        EXPECT_EQ(CFGetTypeID(kept), CFDataGetTypeID());
        CFRelease(kept);
        TFSSpec again;
        // HOME has its old value again, so finding the same folder shows that the kept alias was
        // used and not the default worked out anew.
        ASSERT_TRUE(prefs->GetConvertedItemsFolder(again, 0));
        EXPECT_TRUE(again == folder);
    }
    StoreText("Converted Items Folder", "not an alias");
    // A value that is no alias gives false; the default folder does not step in for it as it does
    // for a missing value.
    EXPECT_FALSE(prefs->GetConvertedItemsFolder(folder, 0));

    Run("mkdir '" + Path("Converted") + "'");
    TFSSpec converted(Path("Converted").c_str());
    prefs->SetConvertedItemsFolder(converted);
    CFPropertyListRef stored = Stored("Converted Items Folder");
    EXPECT_EQ(CFGetTypeID(stored), CFDataGetTypeID());
    CFRelease(stored);
    ASSERT_TRUE(prefs->GetConvertedItemsFolder(folder, 0));
    EXPECT_TRUE(folder == converted);
}

TEST_F(KavorPrefs, AliasesOfFoldersAreSavedAndFoundAgain) {
    Run("mkdir '" + Path("Labels") + "'");
    FSSpec labels = TFSSpec(Path("Labels").c_str()).GetFSSpec();
    {
        auto prefs = Load();
        FSSpec none{};
        // With no label folder saved the answer is false.
        EXPECT_FALSE(prefs->GetLabelFolderSpec(&none));
        ASSERT_EQ(prefs->SetLabelFolderSpec(labels), noErr);
        prefs->SaveToDisk(true);
    }
    FSSpec found{};
    // A fresh load, so the folder has to be found through the alias read from the file.
    EXPECT_TRUE(Load()->GetLabelFolderSpec(&found));
    EXPECT_TRUE(TFSSpec(found) == TFSSpec(labels));
    EXPECT_NE(RunPrefReader().find("resource alis 2113:"), std::string::npos);
}

TEST_F(KavorPrefs, EachKindOfNamedValueReachesTheFileWithItsType) {
    auto prefs = Load();
    prefs->SetCDWriteSpeed(24);
    prefs->SetLastSetupAssistantRunVersion(7);
    prefs->SetVerifyData(false);
    CPreferences::SaveNamedString(TCFString("text"), TCFString("name"));
    CPreferences::SaveNamedPoint(Point{10, 20}, TCFString("window position"));
    Run("mkdir '" + Path("Converted") + "'");
    TFSSpec converted(Path("Converted").c_str());
    prefs->SetConvertedItemsFolder(converted);
    prefs->SaveToDisk(true);
    // The reader is a separate program that sees only the files, so both the settings record and
    // the named values have to be written out before it runs.
    CPreferences::Flush();

    std::string report = RunPrefReader();
    // The lines check the type along with the value: a switch must arrive as a bool and not as 0,
    // and a point as text with the vertical part first. The alias line stops after its type, since
    // its contents depend on the folder.
    for (const char* line : {"plist com.kavor.Kavor.plist\n", "  CD write speed: int 24\n",
                             "  last setup assistant run version: int 7\n", "  verify data: bool False\n",
                             "  name: str 'text'\n", "  window position: str '10 20'\n",
                             "  Converted Items Folder: bytes "}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
}

TEST_F(KavorPrefs, TheReaderRefusesAFolderWithoutAMainRecord) {
    // Loading leaves a preferences file without its settings record, which is the state the reader
    // has to refuse.
    Load();
    EXPECT_EQ(RunPrefReader(1), "pref_reader: no preferences file with 'PREF' 129 in " + PrefsFolder() + "\n");
}

} // namespace
