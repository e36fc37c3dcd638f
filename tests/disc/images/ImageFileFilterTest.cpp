// Which files the disc image chooser lists.
#include "src/disc/images/CDiscImageFileFilter.h"
#include "src/foundation/files/TFSSpec.h"
#include "support/ScratchFolderTest.h"

#include <cstring>
#include <string>
#include <tuple>

namespace {

// A four-character code; "" for none ('????').
OSType Code(const char* text) {
    if (std::strlen(text) != 4) return MakeFourCharCode("????");
    return OSType(UInt8(text[0]) << 24 | UInt8(text[1]) << 16 | UInt8(text[2]) << 8 | UInt8(text[3]));
}

CInfoPBRec CatalogInfo(const char* name, SInt32 length, const char* type, const char* creator, bool folder) {
    static unsigned char pascal[64];
    pascal[0] = UInt8(std::strlen(name));
    std::memcpy(pascal + 1, name, pascal[0]);
    CInfoPBRec info;
    std::memset(&info, 0, sizeof info);
    info.hFileInfo.ioNamePtr = pascal;
    info.hFileInfo.ioFlLgLen = length;
    info.hFileInfo.ioFlAttrib = folder ? kioFlAttribDirMask : 0;
    info.hFileInfo.ioFlFndrInfo.fdType = Code(type);
    info.hFileInfo.ioFlFndrInfo.fdCreator = Code(creator);
    return info;
}

class ImageFileFilterTest : public ScratchFolderTest {
protected:
    ImageFileFilterTest() : ScratchFolderTest("imagefilter") {}
};

} // namespace

TEST(ImageFileFilter, HidesWhatCannotBeAnImage) {
    struct {
        const char* name;
        SInt32 length;
        const char* type;
        const char* creator;
        bool folder;
        bool hidden;
    } const rows[] = {
        {"folder", 0, "", "", true, false},
        {"short.iso", 1536, "", "", false, true},
        {"sectors.iso", 204800, "", "", false, false},
        {"odd.bin", 100000, "", "", false, true},
        {"xa.img", 2056 * 11, "", "", false, false},
        {"raw.bin", 2352 * 11, "", "", false, false},
        {"program", 204800, "APPL", "APPL", false, true},
        {"program", 204800, "oneb", "APPL", false, false},
        {"movie.MPG", 204800, "", "", false, true},
        {"song.mp3", 204800, "", "", false, true},
        {"title.Vob", 204800, "", "", false, true},
        {"movie", 204800, "MPG ", "", false, true},
        {"list", 204800, "M3U ", "", false, true},
        {"odd length beyond the sizes checked", SInt32(0x7FFFFE01), "", "", false, false},
        {"odd length under 2 GiB", SInt32(0x7FFFFDFF), "", "", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CInfoPBRec info = CatalogInfo(row.name, row.length, row.type, row.creator, row.folder);
        EXPECT_EQ(FilterImageFiles(&info), row.hidden);
    }
}

TEST_F(ImageFileFilterTest, TheChooserHidesAFileOfNoSectorSizeAndShowsOneOf512ByteBlocks) {
    for (const auto& [name, length, accepted] :
         {std::tuple{"a.img", 100000, false}, std::tuple{"b.img", 204800, true}}) {
        SCOPED_TRACE(name);
        WriteFile(name, std::string(size_t(length), '\0'));
        CDiscImageFileFilter filter;
        FInfo finder = {};
        EXPECT_EQ(filter.FileAccepted(TFSSpec(Path(name).c_str()), finder), accepted);
    }
    CDiscImageFileFilter filter;
    FInfo finder = {};
    EXPECT_FALSE(filter.FileAccepted(TFSSpec(Path("missing.img").c_str()), finder));
}
