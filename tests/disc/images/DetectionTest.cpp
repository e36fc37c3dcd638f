// Detection over images that outside tools and the program's own sectorizer
// make at test time: each row names how the image was made and what the
// detection must report.
#include "src/contents/ScrambleBlock.h"
#include "src/disc/images/UDiscImage.h"
#include "src/disc/images/UFileSystemDetector.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/readers/CReader.h"
#include "src/foundation/files/CBigFile.h"
#include "src/images/sectors/CMemSectorizer.h"
#include "support/ScratchFolderTest.h"

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {

// Makes disc images in a scratch folder, runs the detection on them and compares the description
// it fills in with the values expected. In the main test each table row carries a function that
// builds its image through the fixture's helpers and returns the file name, which Detect then
// opens; the folder is emptied before the next row. The helpers here turn the description's flags,
// four-character codes and length-prefixed strings into plain text for the comparison. Two more
// tests call the volume finders directly and let bchunk undo the raw sectors. As a second opinion,
// isoinfo reads some of the same volume names.
std::string PascalText(const unsigned char* name) {
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The kinds come out in this fixed order with one space between them, so a table row must list
// them the same way: isoFound with hfsPlusFound gives "ISO HFS+", and no flag at all gives the
// empty string.
std::string FoundVolumes(const tDiscImageDescription& d) {
    std::string found;
    auto add = [&](bool flag, const char* what) {
        if (flag) found += found.empty() ? what : std::string(" ") + what;
    };
    add(d.isoFound, "ISO");
    add(d.hfsFound, "HFS");
    add(d.hfsPlusFound, "HFS+");
    add(d.ufsFound, "UFS");
    add(d.msdosFound, "MSDOS");
    add(d.udfFound, "UDF");
    return found;
}

// Takes the bytes from the highest down, so 0x47496D67 reads "GImg" whatever the byte order of the
// machine.
std::string KindText(OSType kind) {
    return {char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind)};
}

class DetectionTest : public ScratchFolderTest {
public:
    DetectionTest() : ScratchFolderTest("detect") {}
    // The rows of the table make their images through these.
    using ScratchFolderTest::Path;
    using ScratchFolderTest::ReadFile;
    using ScratchFolderTest::Run;
    using ScratchFolderTest::WriteFile;

    // An ISO 9660 image of a small tree; folders lists extra folders to make.
    std::string MakeISO(const std::string& name, const std::string& options,
                        const std::vector<std::string>& folders = {}) {
        const std::string tree = Path(name + ".tree");
        Run("mkdir -p '" + tree + "' && echo data > '" + tree + "/a.txt'");
        for (const std::string& folder : folders)
            Run("mkdir -p '" + tree + "/" + folder + "' && echo x > '" + tree + "/" + folder + "/f.dat'");
        // The options stay unquoted so that the shell splits them into words; the paths are
        // quoted. The name is returned rather than the path, since Detect and Sectorize resolve it
        // in the scratch folder themselves.
        Run("xorriso -as mkisofs " + options + " -o '" + Path(name) + "' '" + tree + "'");
        return name;
    }

    // The 2048-byte sectors of an image as sectors of another size, after
    // pregap empty sectors, scrambled on request.
    std::string Sectorize(const std::string& from, const std::string& name, short size, long pregap,
                          bool scramble) {
        const std::string data = ReadFile(from);
        const long sectors = long(data.size() / 2048) + pregap;
        // Sized in advance for the pregap and the data, because the sectorizer writes straight
        // into this memory: 200 data sectors after a pregap of 150 at 2352 bytes take 350 * 2352 =
        // 823,200 bytes.
        std::string out(size_t(sectors) * size_t(size), '\0');
        // Room for 16 sectors of the largest size used, 2352 bytes; smaller sectors fill only part
        // of it.
        std::vector<char> buffer(16 * 2352);
        CMemSectorizer sectorizer(out.data(), buffer.data(), 16, size);
        // The empty sectors go out before the data, which places the first data sector at index
        // pregap.
        if (pregap > 0) sectorizer.WriteNullBlocks(pregap, 0);
        sectorizer.CopyPtr(data.data(), long(data.size()), 0);
        // The flush has to come before the count below, which must equal the full size of out.
        sectorizer.FlushBuffer();
        EXPECT_EQ(sectorizer.BytesOutput(), long(out.size()));
        // Scrambling works on the finished image, with the pregap sectors among those counted.
        if (scramble) ScrambleBlocks(out.data(), sectors);
        WriteFile(name, out);
        return name;
    }

    bool Detect(const std::string& name, tDiscImageDescription& description) {
        CBigFile file(TFSSpec(Path(name).c_str()), false);
        file.Open(fsRdPerm);
        const bool found = UDiscImage::DetectDiscImageType(&file, description);
        file.Close();
        return found;
    }

    std::string IsoinfoVolumeId(const std::string& name) {
        // sed keeps only the text after the label, and the cut below drops its newline. If isoinfo
        // prints no such line, the result is empty.
        const std::string out = Run("isoinfo -d -i '" + Path(name) + "' | sed -n 's/^Volume id: //p'");
        return out.substr(0, out.find('\n'));
    }
};

// One image and what the detection must report for it. The fields are compared for rejected images
// as well, except isoName, which is checked only where found is true. The names are compared with
// their padding, so a FAT label needs its trailing spaces. partitionStart counts 512-byte blocks.
struct tDetectionRow {
    const char* what;
    std::function<std::string(DetectionTest&)> make;
    bool found;
    short sectorSize;
    long pregap;
    bool scrambled;
    const char* volumes;
    const char* isoName;
    const char* macName;
    const char* kind;
    long partitionStart;
    bool hybrid;
};

// A UFS disk label, made by hand: 'LABL' at byte 7,168 with the name's
// length at byte 16 and the name from byte 18.
std::string UFSLabelImage(const std::string& name) {
    std::string image(40 * 2048, '\0');
    image.replace(7168, 4, "LABL");
    image[7168 + 16] = 0;
    // The length is two bytes with the high one first, so "Unix Disk" gives 0 and 9; a name has to
    // stay within 255 bytes.
    image[7168 + 17] = char(name.size());
    image.replace(7168 + 18, name.size(), name);
    return image;
}

// A primary volume descriptor in an otherwise empty image of that many sectors.
std::string BareISOImage(long sectors) {
    std::string image(size_t(sectors) * 2048, '\0');
    // The descriptor belongs in sector 16, at byte 32,768, and starts with type 1 and the
    // identifier CD001. The image needs at least 17 sectors: with fewer, replace would lengthen
    // the string or throw instead of overwriting zeros.
    image.replace(16 * 2048, 6, "\001CD001");
    // The volume identifier is a field of 32 bytes padded with spaces, here 4 letters and 28
    // spaces.
    image.replace(16 * 2048 + 40, 32, std::string("BARE") + std::string(28, ' '));
    return image;
}

} // namespace

TEST_F(DetectionTest, EachStorageFormAndVolumeKindIsFound) {
    auto iso = [](DetectionTest& t) { return t.MakeISO("plain.iso", "-V PLAIN_ISO"); };
    auto raw = [](short size, long pregap, bool scramble) {
        // Captured by value, because the row calls this function long after raw has returned and
        // its parameters are gone.
        return [=](DetectionTest& t) {
            t.MakeISO("data.iso", "-V RAW_DATA");
            return t.Sectorize("data.iso", "data.img", size, pregap, scramble);
        };
    };
    auto hfsPlusMap = [](DetectionTest& t) { return t.MakeISO("hp.iso", "-V HYBRID -hfsplus -apm-block-size 2048"); };
    // The rows hold functions rather than files, so an image is made only when its turn comes and
    // rows may reuse a name such as data.iso.
    const tDetectionRow rows[] = {
        {"ISO of 2048-byte sectors", iso, true, 2048, 0, false, "ISO", "PLAIN_ISO", "", "GImg", 0, false},
        {"2056-byte sectors", raw(2056, 0, false), true, 2056, 0, false, "ISO", "RAW_DATA", "", "GImg", 0, false},
        {"2056-byte sectors after a pregap", raw(2056, 150, false), true, 2056, 150, false, "ISO", "RAW_DATA", "",
         "GImg", 0, false},
        {"raw 2352-byte sectors", raw(2352, 0, false), true, 2352, 0, false, "ISO", "RAW_DATA", "", "GImg", 0, false},
        {"raw 2352-byte sectors after a pregap", raw(2352, 150, false), true, 2352, 150, false, "ISO", "RAW_DATA", "",
         "GImg", 0, false},
        {"scrambled 2352-byte sectors", raw(2352, 0, true), true, 2352, 0, true, "ISO", "RAW_DATA", "", "GImg", 0,
         false},
        {"scrambled 2352-byte sectors after a pregap", raw(2352, 150, true), true, 2352, 150, true, "ISO", "RAW_DATA",
         "", "GImg", 0, false},
        {"UDF", [](DetectionTest& t) {
             // mkudffs formats a file that is already there, so truncate makes an empty one of 4
             // MB first. The description has no field for the UDF name, hence both names in the
             // row are empty.
             t.Run("truncate -s 4M '" + t.Path("u.udf") + "' && mkudffs --media-type=dvd --vid=UDFVOL '" +
                   t.Path("u.udf") + "'");
             return std::string("u.udf");
         },
         true, 2048, 0, false, "UDF", "", "", "GImg", 0, false},
        {"HFS", [](DetectionTest& t) {
             t.Run("truncate -s 1440k '" + t.Path("h.hfs") + "' && hformat -l 'Hfs Disk' '" + t.Path("h.hfs") + "'");
             return std::string("h.hfs");
         },
         true, 2048, 0, false, "HFS", "", "Hfs Disk", "GImg", 0, false},
        {"HFS+ in a partition map of 2048-byte blocks", hfsPlusMap, true, 2048, 0, false, "ISO HFS+", "HYBRID", "",
         "GImg", 128, true},
        {"plain HFS+", [](DetectionTest& t) {
             t.MakeISO("hp.iso", "-V HYBRID -hfsplus -apm-block-size 2048");
             // Cuts the volume out of its partition map: 32 blocks of 2048 bytes are 65,536 bytes,
             // the same place as the 128 blocks of 512 in the row above. Without the map,
             // partitionStart is 0.
             t.Run("dd if='" + t.Path("hp.iso") + "' of='" + t.Path("plain.hfsplus") + "' bs=2048 skip=32");
             return std::string("plain.hfsplus");
         },
         true, 2048, 0, false, "HFS+", "", "", "GImg", 0, false},
        {"FAT", [](DetectionTest& t) {
             // -C creates the file and 1440 is its size in KB. The label field has 11 bytes, so
             // FATVOL comes back with five spaces.
             t.Run("mkfs.fat -C -n FATVOL '" + t.Path("f.img") + "' 1440");
             return std::string("f.img");
         },
         true, 2048, 0, false, "MSDOS", "", "FATVOL     ", "GImg", 0, false},
        {"UFS label", [](DetectionTest& t) {
             t.WriteFile("u.ufs", UFSLabelImage("Unix Disk"));
             return std::string("u.ufs");
         },
         true, 2048, 0, false, "UFS", "", "Unix Disk", "GImg", 0, false},
        {"ISO with a FAT boot sector is not hybrid", [](DetectionTest& t) {
             std::string image = t.ReadFile(t.MakeISO("d.iso", "-V DOS_ISO"));
             // A jump instruction, the 0x55 0xAA signature and an 11-byte label at byte 43 make
             // sector 0 look like a FAT boot sector. ISO 9660 leaves its first 16 sectors free for
             // other uses, so the ISO volume stays intact.
             image[0] = char(0xEB);
             image[510] = char(0x55);
             image[511] = char(0xAA);
             image.replace(43, 11, "DOS LABEL  ");
             t.WriteFile("d.iso", image);
             return std::string("d.iso");
         },
         true, 2048, 0, false, "ISO MSDOS", "DOS_ISO", "DOS LABEL  ", "GImg", 0, false},
        {"Video CD", [](DetectionTest& t) { return t.MakeISO("v.iso", "-V VIDEO -sysid CD-RTOS", {"MPEGAV", "VCD"}); },
         true, 2048, 0, false, "ISO", "VIDEO", "", "CDIR", 0, false},
        {"Super Video CD", [](DetectionTest& t) {
             return t.MakeISO("s.iso", "-V SUPER -sysid CD-RTOS", {"MPEG2", "SVCD"});
         },
         true, 2048, 0, false, "ISO", "SUPER", "", "SvIm", 0, false},
        {"video folders without the CD-RTOS system", [](DetectionTest& t) {
             // The same folders as in the Video CD row but without the system identifier, so the
             // kind must stay GImg: folder names alone are not enough.
             return t.MakeISO("n.iso", "-V NOTVIDEO", {"MPEGAV", "VCD"});
         },
         true, 2048, 0, false, "ISO", "NOTVIDEO", "", "GImg", 0, false},
        {"19 sectors", [](DetectionTest& t) {
             // The smallest image here that is accepted, 38,912 bytes.
             t.WriteFile("19.iso", BareISOImage(19));
             return std::string("19.iso");
         },
         true, 2048, 0, false, "ISO", "BARE", "", "GImg", 0, false},
        {"18 sectors", [](DetectionTest& t) {
             // The descriptor in sector 16 is complete here too, so only the missing sector can
             // account for the rejection.
             t.WriteFile("18.iso", BareISOImage(18));
             return std::string("18.iso");
         },
         false, 2048, 0, false, "", "", "", "GImg", 0, false},
        {"not a multiple of 512", [](DetectionTest& t) {
             // 40 sectors and 100 bytes are 82,020 bytes, 100 more than 160 blocks of 512.
             t.WriteFile("odd.iso", BareISOImage(40) + std::string(100, '\0'));
             return std::string("odd.iso");
         },
         false, 2048, 0, false, "", "", "", "GImg", 0, false},
    };
    for (const tDetectionRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string name = row.make(*this);
        tDiscImageDescription d;
        // A zero length byte makes this an empty string, so PascalText has something valid to read
        // when the detection finds no such name.
        d.macVolumeName[0] = 0;
        // A mismatch ends the whole test here, leaving the later rows unrun; the checks below only
        // record a failure and go on.
        ASSERT_EQ(Detect(name, d), row.found);
        EXPECT_EQ(d.sectorSize, row.sectorSize);
        EXPECT_EQ(d.pregap, row.pregap);
        EXPECT_EQ(bool(d.scrambled), row.scrambled);
        EXPECT_EQ(FoundVolumes(d), row.volumes);
        EXPECT_EQ(PascalText(d.macVolumeName), row.macName);
        EXPECT_EQ(KindText(d.imageKind), row.kind);
        EXPECT_EQ(d.partitionStart, row.partitionStart);
        EXPECT_EQ(UDiscImage::IsHybridDescription(d), row.hybrid);
        EXPECT_EQ(d.trailingSectors, 0);
        if (row.found) {
            EXPECT_EQ(PascalText(d.isoVolumeName), row.isoName);
            // The bare descriptors made by hand are no image isoinfo reads.
            if (d.isoFound && row.sectorSize == 2048 && std::string(row.isoName) != "BARE") {
                EXPECT_EQ(PascalText(d.isoVolumeName), IsoinfoVolumeId(name));
            }
        }
        // The star stands outside the quotes so that the shell expands it. Emptying the folder
        // keeps one row's files from being taken for the next one's.
        Run("rm -rf '" + Path() + "'/*");
    }
}

// The names the description does not keep: the UDF volume identifier and the
// HFS+ root folder's name, as the tools that made the volumes set them.
TEST_F(DetectionTest, TheUDFAndHFSPlusFindersReadTheVolumeNames) {
    Run("truncate -s 4M '" + Path("u.udf") + "' && mkudffs --media-type=dvd --vid=Disc_Name '" + Path("u.udf") + "'");
    MakeISO("hp.iso", "-V HYBRID -hfsplus -apm-block-size 2048");
    char buffer[UDiscImage::kBufferSize];
    for (const auto& [image, expected] : {std::pair{"u.udf", "Disc_Name"}, std::pair{"hp.iso", "HYBRID"}}) {
        SCOPED_TRACE(image);
        CBigFile file(TFSSpec(Path(image).c_str()), false);
        file.Open(fsRdPerm);
        std::unique_ptr<CReader> reader(CReader::CreateFileReader(&file, 2048));
        TCFString name;
        long start = -1;
        // Each image goes to the finder for its own volume kind. Only the HFS+ finder takes start,
        // which this test does not check.
        const bool found = std::string(image) == "u.udf"
                               ? UFileSystemDetector::FindUDFVolume(reader.get(), buffer, name)
                               : UFileSystemDetector::FindHFSPlusVolume(reader.get(), buffer, name, start, 0);
        EXPECT_TRUE(found);
        char text[64] = {};
        name.UTF8(sizeof text, text);
        EXPECT_STREQ(text, expected);
        // The reader was made over the address of file, so it goes before the file is closed.
        reader.reset();
        file.Close();
    }
}

// The sectorizer's raw images hold the ISO image as bchunk reads it back,
// from the first sector after the pregap the detection reports.
TEST_F(DetectionTest, BchunkTurnsTheRawImagesBackIntoTheISOImage) {
    MakeISO("data.iso", "-V RAW_DATA");
    for (long pregap : {0L, 150L}) {
        SCOPED_TRACE(pregap);
        Sectorize("data.iso", "raw.bin", 2352, pregap, false);
        tDiscImageDescription d;
        ASSERT_TRUE(Detect("raw.bin", d));
        ASSERT_EQ(d.pregap, pregap);
        // A cue sheet counts 75 sectors to the second, so a pregap of 150 sectors puts the track's
        // start at two seconds.
        const std::string start = pregap ? "00:02:00" : "00:00:00";
        WriteFile("raw.cue", "FILE \"raw.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 " + start + "\n");
        Run("cd '" + Path() + "' && bchunk raw.bin raw.cue back");
        // Compared inside EXPECT_TRUE so that a failure does not print two whole images.
        EXPECT_TRUE(ReadFile("back01.iso") == ReadFile("data.iso"));
        // Removed so that the second pass cannot pass on the file the first one left.
        Run("rm -f '" + Path("back01.iso") + "'");
    }
}
