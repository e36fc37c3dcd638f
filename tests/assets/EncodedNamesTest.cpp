// The names of encoded streams: the generated parts by settings, the
// shortening of long names, the source hash, and which files the deletion
// of a source's encodings takes.
#include "src/assets/model/UEncodedNames.h"
#include "src/foundation/text/CRC16.h"
#include "tests/support/ScratchFolderTest.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

// Four bytes for each unit of length, plus one for the terminator, leave enough room for UTF-8:
// "Trip" gets 17. An empty string still has a buffer of one byte.
std::string Text(const TCFString& s) {
    std::vector<char> out(size_t(s.Length()) * 4 + 1);
    s.UTF8(long(out.size()), out.data());
    return out.data();
}

class EncodedNamesTest : public ScratchFolderTest {
protected:
    EncodedNamesTest() : ScratchFolderTest("kavor-names") {}
    // The hash depends on the file's ID and date, so it differs from run to run and is computed
    // here instead of being written into the expected names. It is padded to four digits.
    std::string Hash(const std::string& name) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", UEncodedNames::HashFileID(TFSSpec(Path(name).c_str())));
        return text;
    }
};

TEST_F(EncodedNamesTest, GeneratedParts) {
    WriteFile("Trip.mov", "movie");
    const TFSSpec source(Path("Trip.mov").c_str());
    const std::string hash = Hash("Trip.mov");
    tAssetEncodingSettings s;
    // The bit rate appears in tenths of a megabit, so 8000000 becomes 80Mb. Quality 100 gives Q3,
    // and format 3 the extension m2v.
    s.standard = 1, s.width = 720, s.height = 480, s.videoBitRate = 8000000, s.quality = 100, s.videoFormat = 3;
    EXPECT_EQ(Text(UEncodedNames::GetEncodedVideoName(source, s, UEncodedNames::kPlain)),
              "Trip.NTSC.720x480.80Mb.Q3." + hash + ".m2v");
    EXPECT_EQ(Text(UEncodedNames::GetEncodedVideoName(source, s, UEncodedNames::kMixedWithSubpictures)),
              "Trip.NTSC.mixed.80Mb.Q3." + hash + "+Sub.m2v");
    // A standard without a name gives "Unknown" and the rest of the name is built as usual. The
    // lowest quality gives Q1, not Q0.
    s.standard = 7, s.videoFormat = 2, s.quality = 0;
    EXPECT_EQ(Text(UEncodedNames::GetEncodedVideoName(source, s, UEncodedNames::kWithSubpictures)),
              "Trip.Unknown.720x480.80Mb.Q1." + hash + "+Sub.m1v");
    // A kind other than the three used above yields an empty name and no exception.
    EXPECT_EQ(Text(UEncodedNames::GetEncodedVideoName(source, s, UEncodedNames::Encoding(3))), "");
    struct Case {
        SInt16 format;
        const char* text;
    };
    // Format 1 carries no bit rate, and P1 appears for format 3 alone although the option is set
    // in all four cases. An unknown format changes just the extension.
    for (const Case& c : {Case{1, "Trip.48kHz.H.aiff"}, Case{3, "Trip.224kBit.48kHz.P1.H.m1a"},
                          Case{2, "Trip.224kBit.48kHz.H.ac3"}, Case{9, "Trip.224kBit.48kHz.H.Unknown"}}) {
        s.audioFormat = c.format, s.sampleRate = 48000, s.audioBitRate = 224000, s.audioEncoderOption = 1;
        std::string expected = c.text;
        // The search includes both dots, so it finds the placeholder and not the H in "kHz".
        expected.replace(expected.find(".H."), 3, "." + hash + ".");
        EXPECT_EQ(Text(UEncodedNames::GetEncodedAudioName(source, s)), expected);
    }
}

TEST_F(EncodedNamesTest, LongNamesAreCutInTheMiddle) {
    const std::string base(250, 'a');
    const std::string generated(40, 'g');
    const std::string name = Text(UEncodedNames::AppendGeneratedName(TCFString((base + ".mov").c_str()),
                                                                     generated.c_str(), 40));
    EXPECT_EQ(name.size(), 255u);
    // The generated part is kept whole and leaves 255 - 40 = 215 characters. One is the
    // underscore; the other 214 are split about two to one, 142 from the front and 72 from the
    // end. The extension is dropped before the cut.
    EXPECT_EQ(name, std::string(142, 'a') + "_" + std::string(72, 'a') + generated);
    // A cut never splits a letter from its accent.
    std::string accented;
    // Each letter is an e followed by a combining accent, two characters in all, so a cut by plain
    // counting could fall between them.
    for (int i = 0; i < 20; ++i) accented += "e\xCC\x81";
    const std::string cut = Text(UEncodedNames::Truncate(TCFString(accented.c_str(), kCFStringEncodingUTF8), 5));
    EXPECT_EQ(cut.find("_\xCC\x81"), std::string::npos);
    // Searching backwards from position 0 tests the start of the string alone.
    EXPECT_EQ(cut.rfind("\xCC\x81", 0), std::string::npos);
}

TEST_F(EncodedNamesTest, TheHashIsTheCRCOfFileIDAndDate) {
    WriteFile("one.mov", "a");
    WriteFile("two.mov", "a");
    // The contents are equal, so the hash cannot come from them.
    EXPECT_NE(Hash("one.mov"), Hash("two.mov"));
    struct stat st {};
    ASSERT_EQ(stat(Path("one.mov").c_str(), &st), 0);
    const TFSSpec spec(Path("one.mov").c_str());
    const UInt32 id = UEncodedNames::GetFileID(spec);
    const UTCDateTime date = spec.GetModificationDate();
    // The ID and the date's three fields are laid out highest byte first by shifting, 4 + 2 + 4 +
    // 2 bytes, so the expected value does not depend on the byte order of the machine.
    const UInt8 bytes[12] = {UInt8(id >> 24), UInt8(id >> 16), UInt8(id >> 8), UInt8(id),
                             UInt8(date.highSeconds >> 8), UInt8(date.highSeconds), UInt8(date.lowSeconds >> 24),
                             UInt8(date.lowSeconds >> 16), UInt8(date.lowSeconds >> 8), UInt8(date.lowSeconds),
                             UInt8(date.fraction >> 8), UInt8(date.fraction)};
    char text[8];
    std::snprintf(text, sizeof text, "%04X", CRC16(bytes, 12, 0));
    EXPECT_EQ(Hash("one.mov"), text);
    EXPECT_EQ(UEncodedNames::GetFileID(TFSSpec(Path("none.mov").c_str())), 0u);
}

} // namespace
