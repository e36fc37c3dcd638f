// ID3 tags: text decoding, the frames read from ID3v2 tags of versions 2 to
// 4, unsynchronisation, and the fixed fields of ID3v1.
#include "src/audio/mp3/TMP3_ID3v1Tag.h"
#include "src/audio/mp3/TMP3_ID3v3Tag.h"
#include "src/audio/mp3/TMP3_StringList.h"

#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

using Bytes = std::vector<UInt8>;

// The character buffer lives on the stack, so the text is handed back as a std::string of its own.
// One byte less than the buffer's size is offered, which keeps a byte spare at the end.
std::string Text(const TCFString& s) {
    char buffer[512];
    return s.UTF8(sizeof buffer - 1, buffer);
}

void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Lays out one frame as the given tag version stores it. The ID must already have the right
// length, three letters for version 2 and four for the others. Version 2 has a 3-byte size and no
// flags, version 3 a plain 4-byte size, and version 4 spreads the size over four groups of 7 bits:
// 200 becomes 0, 0, 1, 72. plainSize matters for version 4 alone and writes its size the version 3
// way.
Bytes Frame(int version, const std::string& id, const Bytes& data, UInt8 format = 0, bool plainSize = false) {
    Bytes frame;
    Append(frame, id);
    size_t n = data.size();
    if (version == 2) {
        frame.insert(frame.end(), {UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
    } else if (version == 4 && !plainSize) {
        frame.insert(frame.end(), {UInt8(n >> 21 & 0x7F), UInt8(n >> 14 & 0x7F), UInt8(n >> 7 & 0x7F), UInt8(n & 0x7F)});
    } else {
        frame.insert(frame.end(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
    }
    // The first flag byte stays zero; format fills the second.
    if (version != 2) frame.insert(frame.end(), {0, format});
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

// The leading 0 is the encoding byte for Latin-1, so "Song" gives five bytes of frame data. No
// terminating zero is added.
Bytes Latin1(const std::string& text) {
    Bytes data{0};
    Append(data, text);
    return data;
}

// The header's size counts the frames and the padding but not the ten header bytes, and it is
// written in 7-bit groups for every version, unlike the frame sizes. The padding is zeros after
// the last frame.
Bytes Tag(int version, const std::vector<Bytes>& frames, UInt8 flags = 0, size_t padding = 0) {
    Bytes body;
    for (const Bytes& f : frames) body.insert(body.end(), f.begin(), f.end());
    body.resize(body.size() + padding, 0);
    size_t n = body.size();
    Bytes tag{'I', 'D', '3', UInt8(version), 0, flags,
              UInt8(n >> 21 & 0x7F), UInt8(n >> 14 & 0x7F), UInt8(n >> 7 & 0x7F), UInt8(n & 0x7F)};
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

class ID3Tag : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The resource file must be open before the genre list is made, since the list is built
        // from a resource in it.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &sResources), noErr);
        TMP3_TagInformation::sV1GenreStringList = new TMP3_StringList(28322, false, true);
    }
    static void TearDownTestSuite() {
        // Undoes the setup in reverse. Clearing the shared pointer keeps later code in the same
        // process from reaching a deleted list.
        delete TMP3_TagInformation::sV1GenreStringList;
        TMP3_TagInformation::sV1GenreStringList = nullptr;
        CloseResFile(sResources);
    }
    // Checks that the size found in the header covers the whole buffer, header included, before
    // parsing. The checks are EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    static TMP3_ID3v3Tag Parse(const Bytes& tag, int expect = 0) {
        TMP3_ID3v3Tag parsed;
        EXPECT_EQ(TMP3_ID3v3Tag::CheckStartOfTag(tag.data()), int(tag.size()));
        EXPECT_EQ(parsed.ParseTag(tag.data(), int(tag.size())), expect);
        return parsed;
    }
    static inline short sResources = 0;
};

TEST_F(ID3Tag, TextEncodings) {
    // Encoding 1 relies on the byte order mark: FF FE makes the text little-endian. The closing
    // two-byte zero must not show up in the result.
    Bytes utf16{1, 0xFF, 0xFE, 'S', 0, 'o', 0, 'n', 0, 'g', 0, 0, 0};
    // Encoding 2 has no byte order mark and is big-endian. This one also lacks a terminator, so
    // the byte count alone ends it.
    Bytes utf16be{2, 0, 'S', 0, 'o', 0, 'n', 0, 'g'};
    Bytes utf8{3, 'S', 0xC3, 0xB6, 'n', 'g', '\r', ' ', 0}; // zeros, then spaces, then returns
    // No encoding byte here: the text starts directly with a big-endian byte order mark, which has
    // to be recognised in its place.
    Bytes bare{0xFE, 0xFF, 0, 'S', 0, 'o', 0, 'n', 0, 'g'};
    TMP3_TagInformation tag;
    auto fetch = [&](const Bytes& b) { return Text(tag.FetchString(reinterpret_cast<const char*>(b.data()), int(b.size()), true)); };
    EXPECT_EQ(fetch(Latin1("Song  ")), "Song");
    EXPECT_EQ(fetch(utf16), "Song");
    EXPECT_EQ(fetch(utf16be), "Song");
    EXPECT_EQ(fetch(utf8), "S\xC3\xB6ng");
    EXPECT_EQ(fetch(bare), "Song");
    EXPECT_EQ(fetch(Bytes{0xE9, 't', 0xE9}), "\xC3\xA9t\xC3\xA9"); // Latin-1 from the first byte
    EXPECT_EQ(fetch(Bytes{0, 0, 0}), "");
}

TEST_F(ID3Tag, FramesOfEachVersion) {
    // The title comes twice and the first one must stay. The original album and artist come before
    // the real ones and must give way to them. The 64 zero bytes at the end have to stop the walk
    // without an error.
    Bytes v3 = Tag(3, {Frame(3, "TIT2", Latin1("Song")), Frame(3, "TIT2", Latin1("Other")),
                       Frame(3, "TOAL", Latin1("Original")), Frame(3, "TALB", Latin1("Album")),
                       Frame(3, "TOPE", Latin1("First")), Frame(3, "TPE1", Latin1("Artist")),
                       Frame(3, "TORY", Latin1("2004-05")), Frame(3, "TCON", Latin1("(17)Rock")),
                       Frame(3, "TLEN", Latin1("245000"))},
                   0, 64);
    TMP3_ID3v3Tag t3 = Parse(v3);
    EXPECT_EQ(Text(t3.GetTitle()), "Song");
    EXPECT_EQ(Text(t3.GetAlbum()), "Album"); // TALB after TOAL wins
    EXPECT_EQ(Text(t3.GetArtist()), "Artist");
    EXPECT_EQ(Text(t3.GetYear()), "2004");
    EXPECT_EQ(Text(t3.GetGenre()), "Rock");
    ASSERT_TRUE(t3.HasDurationHint());
    // TLEN holds milliseconds, so 245000 becomes 245 seconds.
    EXPECT_DOUBLE_EQ(t3.GetDurationHint(), 245.0);
    EXPECT_FALSE(t3.HasComment());

    TMP3_ID3v3Tag t2 = Parse(Tag(2, {Frame(2, "TT2", Latin1("Song")), Frame(2, "TLE", Latin1("400"))}));
    EXPECT_EQ(Text(t2.GetTitle()), "Song");
    EXPECT_FALSE(t2.HasDurationHint());

    // The album frames in the opposite order to the first tag: a TOAL that comes later must not
    // replace the TALB.
    TMP3_ID3v3Tag order = Parse(Tag(3, {Frame(3, "TALB", Latin1("Album")), Frame(3, "TOAL", Latin1("Original")),
                                        Frame(3, "TCON", Latin1("(200)")), Frame(3, "TCON", Latin1("(3)"))}));
    EXPECT_EQ(Text(order.GetAlbum()), "Album");
    EXPECT_EQ(Text(order.GetGenre()), "Dance"); // (200) left the genre empty
}

TEST_F(ID3Tag, FormatFlagsAndUnsynchronisation) {
    // If the flagged frame were read, its title would come first and win. Getting "Song" shows
    // that the frame was passed over and the walk went on right behind it.
    TMP3_ID3v3Tag skipped = Parse(Tag(3, {Frame(3, "TIT2", Latin1("Packed"), 0x80), Frame(3, "TIT2", Latin1("Song"))}));
    EXPECT_EQ(Text(skipped.GetTitle()), "Song");

    // The whole tag unsynchronised: FF 00 E0 in the body reads FF E0.
    Bytes escaped{0, 'A', 0xFF, 0x00, 0xE0};
    Bytes body = Frame(3, "TIT2", escaped);
    // Byte 7 is the lowest size byte, after four ID bytes and three higher size bytes. Frame wrote
    // 5 there, while the tag header still counts all 15 stored bytes.
    body[7] = 4; // the frame's size counts the unescaped bytes
    TMP3_ID3v3Tag unsync = Parse(Tag(3, {body}, 0x80));
    EXPECT_EQ(Text(unsync.GetTitle()), "A\xC3\xBF\xC3\xA0");

    TMP3_ID3v3Tag unescaper;
    UInt8 out[3];
    const UInt8 in[] = {0xFF, 0x00, 0xE0};
    // The zero after FF is dropped, so three bytes in give two out.
    EXPECT_EQ(unescaper.Unescape(out, in, 3), 2);
    EXPECT_EQ(out[1], 0xE0);
}

TEST_F(ID3Tag, Version4SizesAreSyncSafe) {
    // A 200-byte frame before the title: its syncsafe size differs from the
    // plain number, so a plain walk would lose every later frame.
    Bytes big(200, 'x');
    big[0] = 0;
    // 200 is stored as 1, 72. Read as a plain number that is 328, which would put the next frame
    // 128 bytes too far on.
    TMP3_ID3v3Tag safe = Parse(Tag(4, {Frame(4, "TXXX", big), Frame(4, "TIT2", Latin1("Song"))}, 0, 32));
    EXPECT_EQ(Text(safe.GetTitle()), "Song");
    // Writers that stored plain sizes are still read: 300 stored plainly
    // reads 172 as syncsafe, which ends inside the frame.
    Bytes longer(300, 'x');
    longer[0] = 0;
    // 300 is stored as 1, 44, and 1 * 128 + 44 is the 172. The title's size of 5 is the same in
    // both notations.
    TMP3_ID3v3Tag plain = Parse(Tag(4, {Frame(4, "TXXX", longer, 0, true), Frame(4, "TIT2", Latin1("Song"), 0, true)}));
    EXPECT_EQ(Text(plain.GetTitle()), "Song");
}

TEST_F(ID3Tag, TagsNotTaken) {
    Bytes tag = Tag(4, {Frame(4, "TIT2", Latin1("Song"))});
    for (UInt8 flags : {UInt8(0x10), UInt8(0x20)}) { // footer, experimental
        tag[5] = flags;
        EXPECT_EQ(TMP3_ID3v3Tag::CheckStartOfTag(tag.data()), -1);
    }
    // The flags are cleared so that the version byte is the one thing left to refuse.
    tag[5] = 0;
    tag[3] = 5;
    EXPECT_EQ(TMP3_ID3v3Tag::CheckStartOfTag(tag.data()), -1);
    tag[3] = 4;
    TMP3_ID3v3Tag parsed;
    // One byte fewer than the header announces makes the parse fail.
    EXPECT_EQ(parsed.ParseTag(tag.data(), int(tag.size()) - 1), -1);
    // An extended header longer than the tag.
    Bytes extended = Tag(3, {Bytes{0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0}}, 0x40);
    // The extended header claims 0x1000, or 4096, bytes in a body of 10.
    EXPECT_EQ(parsed.ParseTag(extended.data(), int(extended.size())), -1);
    // Frames that overrun the tag end the walk quietly.
    Bytes overrun = Tag(3, {Frame(3, "TIT2", Latin1("Song"))});
    // Byte 17 is the low size byte of the first frame: ten header bytes, four ID bytes, three
    // higher size bytes. It turns a size of 5 into 127 in a 15-byte body. Parse still expects 0,
    // so the tag counts as read but has no title.
    overrun[17] = 0x7F;
    TMP3_ID3v3Tag cut = Parse(overrun);
    EXPECT_FALSE(cut.HasTitle());
}

TEST_F(ID3Tag, Version1Fields) {
    Bytes block(128, 0);
    std::copy_n("TAG", 3, block.begin());
    std::copy_n("Abc", 3, block.begin() + 3);
    // Fills the 30-byte title field up to offset 33; the padding must be trimmed from "Abc".
    std::fill_n(block.begin() + 6, 27, ' ');
    std::fill_n(block.begin() + 33, 30, ' '); // artist all spaces
    std::copy_n("1999", 4, block.begin() + 93);
    block[126] = 7; // an ID3v1.1 track number is no comment
    block[127] = 17;
    TMP3_ID3v1Tag tag(block.data());
    EXPECT_EQ(Text(tag.GetTitle()), "Abc");
    EXPECT_FALSE(tag.HasArtist());
    EXPECT_EQ(Text(tag.GetYear()), "1999");
    EXPECT_FALSE(tag.HasComment());
    EXPECT_EQ(Text(tag.GetGenre()), "Rock");
    // Genre 255 names no entry, so the tag reports no genre instead of an empty or wrong one.
    block[127] = 255;
    EXPECT_FALSE(TMP3_ID3v1Tag(block.data()).HasGenre());
    // A null block is accepted and gives a tag without fields.
    EXPECT_FALSE(TMP3_ID3v1Tag(nullptr).HasTitle());
}

TEST_F(ID3Tag, StringListCountsOnlyWholeStrings) {
    TMP3_StringList genres(28322, false, false);
    // This must come before the next call, which asks for loading; after that the string would be
    // there.
    EXPECT_STREQ(genres.GetString(0, false), ""); // not loaded, not asked to
    EXPECT_STREQ(genres.GetString(0, true), "Blues");
    EXPECT_STREQ(genres.GetString(-1, true), "");
    // Count is one past the last valid index. Bad indexes on either side answer an empty string,
    // not null.
    EXPECT_STREQ(genres.GetString(int(genres.Count()), true), "");
    // No list can be loaded under this number, and the answer is still an empty string.
    TMP3_StringList missing(28399, true, false);
    EXPECT_STREQ(missing.GetString(0, true), "");
}

} // namespace
