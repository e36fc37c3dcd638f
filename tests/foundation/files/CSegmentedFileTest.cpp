// CSegmentedFile: 1 GiB segments ".001" onward, laid out by SetLength, whose
// concatenation is the logical file; names, collection and shrinking.
#include "FileTestSupport.h"

#include "src/foundation/files/CSegmentedFile.h"
#include "src/foundation/core/LException.h"
#include "tests/support/FailureCode.h"

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using CSegmentedFileTest = FileTest;

// A long long, so that sizes such as 2 * kGiB aren't computed in 32 bits.
constexpr long long kGiB = 1LL << 30;

// st_size is the logical length with holes included, so it says nothing about disk use. A missing
// file gives -1, which can't equal an expected size.
long long SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

TEST_F(CSegmentedFileTest, SetLengthLaysOutFullSegmentsAndOnePartialOne) {
    CSegmentedFile series(Spec("Disk"));
    series.CreateNew('ZAv3', 'DIMG');
    series.Open(fsRdWrPerm);
    // 2.5 GiB make two full segments and a third of half a GiB; a fourth file must not appear.
    series.SetLength(Int64(2 * kGiB + kGiB / 2));
    EXPECT_EQ(series.CountChunks(), 3);
    EXPECT_EQ(SizeOf(Path("Disk.001")), kGiB);
    EXPECT_EQ(SizeOf(Path("Disk.002")), kGiB);
    EXPECT_EQ(SizeOf(Path("Disk.003")), kGiB / 2);
    EXPECT_EQ(series.GetLength(), Int64(2 * kGiB + kGiB / 2));
    for (const char* name : {"Disk.001", "Disk.002", "Disk.003"})
        EXPECT_LT(Allocated(name), 1 << 20) << name << " stays sparse";
    EXPECT_FALSE(Exists("Disk.004"));
    series.Close();
}

TEST_F(CSegmentedFileTest, TheSegmentsPutTogetherAreTheLogicalFile) {
    const long long length = 2 * kGiB + kGiB / 2;
    // The pieces sit at the edges: "across one" has 3 bytes in the first segment and 7 in the
    // second, "across two" has 1 in the second and 9 in the third, and "end!" finishes on the last
    // byte of the file.
    struct Piece {
        long long offset;
        std::string text;
    } pieces[] = {{0, "start"}, {kGiB - 3, "across one"}, {2 * kGiB - 1, "across two"}, {length - 4, "end!"}};

    // Given a name that already ends in .001, the series takes it as its first segment and doesn't
    // add another number.
    CSegmentedFile series(Spec("Image.001"));
    series.CreateNew(0, 0);
    series.Open(fsRdWrPerm);
    series.SetLength(Int64(length));
    // An ordinary single file gets the same length and the same writes, and serves as the expected
    // result.
    CBigFile reference(Spec("reference"), true);
    reference.CreateNew(0, 0);
    reference.Open(fsRdWrPerm);
    reference.SetLength(Int64(length));
    for (Piece& p : pieces) {
        series.Write(p.text.data(), long(p.text.size()), Int64(p.offset));
        reference.Write(p.text.data(), long(p.text.size()), Int64(p.offset));
        EXPECT_EQ(series.GetMark(), Int64(p.offset + (long long)p.text.size()));
    }
    char back[10];
    // The read starts 3 bytes before the boundary, so it has to join bytes from two segments.
    series.Read(back, 10, Int64(kGiB - 3));
    EXPECT_EQ(std::string(back, 10), "across one");
    // Both are closed before another process reads them.
    series.Close();
    reference.Close();
    EXPECT_EQ(SizeOf(Path("Image.001")), kGiB) << "the write across the boundary was split";

    // What "cat Image.001 Image.002 Image.003 | cmp - reference" checks, done
    // by Python over the files' data extents only: both sides are sparse, and
    // a hole reads as zeros on either side, so comparing every range that holds
    // data in any of the files compares the whole logical file.
    const char* script = "import os, sys\n"
                         "def extents(fd):\n"
                         "    size, pos, out = os.fstat(fd).st_size, 0, []\n"
                         "    while pos < size:\n"
                         "        try: start = os.lseek(fd, pos, os.SEEK_DATA)\n"
                         "        except OSError: break\n"
                         "        pos = os.lseek(fd, start, os.SEEK_HOLE)\n"
                         "        out.append((start, pos))\n"
                         "    return out\n"
                         "ref = os.open(sys.argv[1], os.O_RDONLY)\n"
                         "parts, base = [], 0\n"
                         "for name in sys.argv[2:]:\n"
                         "    fd = os.open(name, os.O_RDONLY)\n"
                         "    parts.append((base, os.fstat(fd).st_size, fd))\n"
                         "    base += parts[-1][1]\n"
                         "if base != os.fstat(ref).st_size: sys.exit(1)\n"
                         "ranges = extents(ref) + [(b + s, b + e) for b, n, fd in parts for s, e in extents(fd)]\n"
                         "def logical(at, n):\n"
                         "    out = b''\n"
                         "    for b, size, fd in parts:\n"
                         "        if b <= at < b + size:\n"
                         "            k = min(n, b + size - at)\n"
                         "            out += os.pread(fd, k, at - b)\n"
                         "            at, n = at + k, n - k\n"
                         "    return out\n"
                         "for s, e in ranges:\n"
                         "    while s < e:\n"
                         "        n = min(e - s, 1 << 24)\n"
                         "        if os.pread(ref, n, s) != logical(s, n): sys.exit(1)\n"
                         "        s += n\n"
                         "sys.exit(0)\n";
    // The starting value isn't success, so a status left unset fails the check. The script exits
    // with 1 when the lengths or the compared bytes differ.
    int status = -1;
    // The script stands in double quotes on the shell's command line, so it must have no double
    // quotes, dollar signs, backquotes or backslashes of its own; its strings use single quotes.
    // The paths are in single quotes and mustn't contain one. The reference comes first, then the
    // segments in order, because the script adds up their sizes to find where the next one begins.
    RunCommand(std::string("python3 -c \"") + script + "\" '" + Path("reference") + "' '" +
                   Path("Image.001") + "' '" + Path("Image.002") + "' '" + Path("Image.003") + "'",
               &status);
    EXPECT_EQ(status, 0);
}

TEST_F(CSegmentedFileTest, SegmentNames) {
    CSegmentedFile series(Spec("Name"));
    // Indexes start at 0 and numbers at 1, padded to three digits, so index 9 is .010 and index
    // 999 would need a fourth digit. The names are worked out with no segment on disk.
    EXPECT_EQ(Text(series.ChunkName(0)), "Name.001");
    EXPECT_EQ(Text(series.ChunkName(9)), "Name.010");
    EXPECT_EQ(Text(series.ChunkName(998)), "Name.999");
    EXPECT_EQ(CodeOf([&] { series.ChunkName(999); }), paramErr) << "no name past .999";
    EXPECT_EQ(CodeOf([&] { series.ChunkName(-1); }), paramErr);
    // A series is recognised by its first segment: the name must end in .001 and have something
    // before it.
    EXPECT_TRUE(CSegmentedFile::IsSegmentedFileName(TCFString("x.001")));
    EXPECT_TRUE(CSegmentedFile::IsSegmentedFileName(TCFString("Disk.001")));
    EXPECT_FALSE(CSegmentedFile::IsSegmentedFileName(TCFString(".001")));
    EXPECT_FALSE(CSegmentedFile::IsSegmentedFileName(TCFString("Disk.002")));
}

TEST_F(CSegmentedFileTest, CollectionStopsAtTheFirstGapAndBothNamesFindTheSeries) {
    WriteFile("X.001", "one");
    WriteFile("X.003", "three");
    // Segment 2 is missing, so .003 isn't counted, and the length is the 3 bytes of "one".
    CSegmentedFile gap(Spec("X"));
    EXPECT_EQ(gap.CountChunks(), 1);
    EXPECT_TRUE(gap.ExistsOnDisk());
    EXPECT_EQ(gap.GetLength(), Int64(3));

    WriteFile("Disk.001", "a");
    WriteFile("Disk.002", "b");
    CSegmentedFile byBase(Spec("Disk")), byFirst(Spec("Disk.001"));
    EXPECT_EQ(byBase.CountChunks(), 2);
    EXPECT_EQ(byFirst.CountChunks(), 2);
    CSegmentedFile none(Spec("None"));
    EXPECT_FALSE(none.ExistsOnDisk());
    // A length can't be set before the first segment exists, and CreateNew refuses a series that
    // is already there.
    EXPECT_EQ(CodeOf([&] { none.SetLength(Int64(1)); }), paramErr);
    EXPECT_EQ(CodeOf([&] { byBase.CreateNew(0, 0); }), paramErr);
}

TEST_F(CSegmentedFileTest, AShrinkingSeriesDeletesTheSegmentsItDrops) {
    {
        // The block destroys this object before the disk is checked, so the second object below
        // starts from the files alone.
        CSegmentedFile series(Spec("Shrink"));
        series.CreateNew(0, 0);
        series.Open(fsRdWrPerm);
        // Two full segments and a third of 100 bytes. The cut to half a GiB then falls inside the
        // first one, so the other two go.
        series.SetLength(Int64(2 * kGiB + 100));
        ASSERT_EQ(series.CountChunks(), 3);
        series.SetLength(Int64(kGiB / 2));
        EXPECT_EQ(series.CountChunks(), 1);
        EXPECT_EQ(series.GetLength(), Int64(kGiB / 2));
        // Even at length 0 one empty file remains, and through it the new object below still finds
        // the series.
        series.SetLength(Int64(0));
        EXPECT_EQ(series.CountChunks(), 1) << "the first segment stays";
        series.Close();
    }
    EXPECT_FALSE(Exists("Shrink.002"));
    EXPECT_FALSE(Exists("Shrink.003"));
    CSegmentedFile again(Spec("Shrink"));
    EXPECT_EQ(again.CountChunks(), 1);
    EXPECT_EQ(again.GetLength(), Int64(0));
}

TEST_F(CSegmentedFileTest, RenamingAndDeletingTakeEverySegment) {
    CSegmentedFile series(Spec("Old"));
    series.CreateNew(0, 0);
    series.Open(fsRdWrPerm);
    // Ten bytes over 1 GiB are enough to need a second segment.
    series.SetLength(Int64(kGiB + 10));
    series.Close();
    // The new name is given with the number of the first segment; the second one gets .002 on the
    // same base.
    series.ChangeName(TCFString("New.001"));
    EXPECT_TRUE(Exists("New.001"));
    EXPECT_TRUE(Exists("New.002"));
    EXPECT_FALSE(Exists("Old.001"));
    // Deletion goes by the new names, so the object must have followed its own rename.
    series.ThrowOut();
    EXPECT_FALSE(Exists("New.001"));
    EXPECT_FALSE(Exists("New.002"));
    EXPECT_FALSE(series.ExistsOnDisk());
}

} // namespace
