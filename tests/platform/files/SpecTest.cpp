// The classic calls: FSSpec records, short names, parameter blocks.
#include "FilesTestSupport.h"

#include "files/catalog/FSNameCodec.h"
#include "files/catalog/FSTreePass.h"
#include "files/forks/FSDataForkOpening.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SpecTest = ScratchFolder;

// The first byte holds the length and there is no closing zero, so the text must be built from an
// explicit count starting at the second byte.
std::string Pascal(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The length goes into a single byte, so text may be at most 255 bytes. The vector owns the
// storage: a temporary is enough for a pointer used within one call, but a parameter block that
// holds the pointer needs a named vector.
std::vector<unsigned char> Str(const std::string& text) {
    std::vector<unsigned char> p(text.size() + 1);
    p[0] = UInt8(text.size());
    std::memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

// The result code is not checked, so callers pass a ref to an item they know is there. The record
// starts zeroed.
FSCatalogInfo InfoOf(const FSRef& ref) {
    FSCatalogInfo info{};
    FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr);
    return info;
}

TEST_F(SpecTest, ExistingMissingAndFolderNames) {
    WriteFile("present", "p");
    FSCatalogInfo folder = InfoOf(Ref());
    FSSpec spec;
    EXPECT_EQ(FSMakeFSSpec(folder.volume, folder.nodeID, Str("present").data(), &spec), noErr);
    EXPECT_EQ(Pascal(spec.name), "present");
    EXPECT_EQ(UInt32(spec.parID), folder.nodeID);
    // A missing item in an existing folder still fills in the FSSpec: the error comes with a
    // usable name and volume, which the next two lines check.
    EXPECT_EQ(FSMakeFSSpec(folder.volume, folder.nodeID, Str("absent").data(), &spec), fnfErr);
    EXPECT_EQ(Pascal(spec.name), "absent");
    EXPECT_EQ(spec.vRefNum, folder.volume);
    // With an id that belongs to no folder, the error is about the folder and not the file.
    EXPECT_EQ(FSMakeFSSpec(folder.volume, 0x7FFFFFF0, Str("x").data(), &spec), dirNFErr);
    // With no name the FSSpec describes the folder as an item, so parID becomes the folder's
    // parent and no longer the folder. Resolving it must lead back to the same nodeID.
    EXPECT_EQ(FSMakeFSSpec(folder.volume, folder.nodeID, nullptr, &spec), noErr);
    EXPECT_EQ(UInt32(spec.parID), folder.parentDirID) << "an empty name is the folder itself";
    FSRef ref;
    EXPECT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    EXPECT_EQ(InfoOf(ref).nodeID, folder.nodeID);
}

TEST_F(SpecTest, LongNamesGetShortFormsThatLeadBackToTheItem) {
    std::string longName = "A name much longer than thirty-one bytes.iso";
    WriteFile(longName, "long");
    FSRef ref = Ref(longName);
    FSSpec spec;
    // Asking for no catalog fields makes the FSSpec the only output. The 44-byte name cannot fit
    // the 31 bytes of an FSSpec name, so a short form with a '#' and the original extension stands
    // in for it.
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    std::string shortName = Pascal(spec.name);
    EXPECT_LE(shortName.size(), 31u);
    EXPECT_NE(shortName.find('#'), std::string::npos);
    EXPECT_EQ(shortName.substr(shortName.size() - 4), ".iso");
    FSRef back;
    ASSERT_EQ(FSpMakeFSRef(&spec, &back), noErr);
    EXPECT_EQ(FSCompareFSRefs(&back, &ref), noErr);
}

// A short form leads to its item only in the item's own folder, and an item
// that really has the short form as its name comes first.
TEST_F(SpecTest, ShortFormsGiveWayToRealNamesAndStayInTheirFolder) {
    std::string longName = "Another name longer than thirty-one bytes.txt";
    WriteFile(longName, "long");
    ASSERT_EQ(mkdir(Path("elsewhere").c_str(), 0755), 0);
    FSRef ref = Ref(longName);
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    FSCatalogInfo elsewhere = InfoOf(Ref("elsewhere"));
    // Only the parent changes. The name is still a valid short form, but of an item in another
    // folder, so it must not resolve here.
    FSSpec moved = spec;
    moved.parID = SInt32(elsewhere.nodeID);
    FSRef found;
    EXPECT_EQ(FSpMakeFSRef(&moved, &found), fnfErr);

    WriteFile(Pascal(spec.name), "literal");
    ASSERT_EQ(FSpMakeFSRef(&spec, &found), noErr);
    // The size tells the two files apart: "literal" has 7 bytes, while the long-named file holds
    // the 4 bytes of "long".
    EXPECT_EQ(InfoOf(found).dataLogicalSize, 7u) << "the item called by the short form itself";
    // With the real file gone, the same unchanged FSSpec must fall back to the long-named item.
    unlink(Path(Pascal(spec.name)).c_str());
    ASSERT_EQ(FSpMakeFSRef(&spec, &found), noErr);
    EXPECT_EQ(FSCompareFSRefs(&found, &ref), noErr);

    // Once the item is gone, its short form finds nothing.
    unlink(Path(longName).c_str());
    EXPECT_EQ(FSpMakeFSRef(&spec, &found), fnfErr);
}

TEST_F(SpecTest, MacRomanNamesMeetTheirUTF8Files) {
    std::string name = "Caf\xC3\xA9"; // é in UTF-8
    WriteFile(name, "c");
    FSCatalogInfo folder = InfoOf(Ref());
    FSSpec spec;
    // The leading 4 is the length. The accented letter takes one byte here but two in the name on
    // disk, so the lookup has to convert between encodings and not compare bytes.
    std::vector<unsigned char> macRoman = {4, 'C', 'a', 'f', 0x8E}; // é in Mac Roman
    EXPECT_EQ(FSMakeFSSpec(folder.volume, folder.nodeID, macRoman.data(), &spec), noErr);
    // Index 0 is the length, so index 4 is the last character. The FSSpec keeps the Mac Roman
    // byte.
    EXPECT_EQ(spec.name[4], 0x8E);
}

TEST_F(SpecTest, ClassicParameterBlocksReadAndWrite) {
    WriteFile("classic", "0123456789");
    FSCatalogInfo folder = InfoOf(Ref());
    std::vector<unsigned char> name = Str("classic");
    // The block is a union, so the name, volume and permission set through ioParam and the folder
    // set through fileParam describe one and the same request.
    HParamBlockRec open{};
    open.ioParam.ioNamePtr = name.data();
    open.ioParam.ioVRefNum = folder.volume;
    open.ioParam.ioPermssn = fsRdWrPerm;
    open.fileParam.ioDirID = SInt32(folder.nodeID);
    ASSERT_EQ(PBHOpenDFSync(&open), noErr);
    short refNum = open.ioParam.ioRefNum;
    ASSERT_GT(refNum, 0);

    char buffer[4];
    ParamBlockRec io{};
    io.ioParam.ioRefNum = refNum;
    io.ioParam.ioBuffer = buffer;
    io.ioParam.ioReqCount = 4;
    // The cache flag shares this field with the positioning mode and must not disturb it. Reading
    // 4 bytes from offset 3 of "0123456789" gives "3456" and leaves the position at 3 + 4 = 7.
    io.ioParam.ioPosMode = fsFromStart | noCacheMask;
    io.ioParam.ioPosOffset = 3;
    ASSERT_EQ(PBReadSync(&io), noErr);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(io.ioParam.ioPosOffset, 7);
    ParamBlockRec eof{};
    eof.ioParam.ioRefNum = refNum;
    ASSERT_EQ(PBGetEOFSync(&eof), noErr);
    // ioMisc is a pointer-typed field that carries the length as a plain number, hence the casts
    // here and when it is set.
    EXPECT_EQ(SInt32(reinterpret_cast<intptr_t>(eof.ioParam.ioMisc)), 10);
    // The block still holds the reference number, so it serves again to cut the file from 10 bytes
    // to 4. The result is read back from disk at the end, after the close.
    eof.ioParam.ioMisc = reinterpret_cast<Ptr>(intptr_t(4));
    ASSERT_EQ(PBSetEOFSync(&eof), noErr);

    FCBPBRec fcb{};
    Str63 fcbName;
    // The reference number is valid only while the fork is open, so this query has to come before
    // the close. fcbName is the storage the call writes the name into.
    fcb.ioRefNum = refNum;
    fcb.ioNamePtr = fcbName;
    ASSERT_EQ(PBGetFCBInfoSync(&fcb), noErr);
    EXPECT_EQ(Pascal(fcbName), "classic");
    EXPECT_EQ(UInt32(fcb.ioFCBParID), folder.nodeID);
    ParamBlockRec close{};
    close.ioParam.ioRefNum = refNum;
    EXPECT_EQ(PBCloseSync(&close), noErr);
    EXPECT_EQ(ReadFile("classic"), "0123");
}

TEST(NameCodecTest, DecodingAndEncodingGiveBackTheBytes) {
    // File names on disk are plain bytes and need not be valid UTF-8. A stray 0xFF, an overlong
    // form and an encoded surrogate must survive the round trip unchanged, or such files could not
    // be found again by name.
    const std::string cases[] = {"plain",   "caf\xC3\xA9",       "\xF0\x9F\x98\x80 smile",
                                 "bad\xFF", "\xC0\xAF overlong", "\xED\xA0\x80 surrogate"};
    for (const std::string& name : cases) {
        std::u16string units = FSNameCodec::Decode(name);
        std::string back;
        ASSERT_TRUE(FSNameCodec::Encode(reinterpret_cast<const UniChar*>(units.data()), units.size(), back));
        EXPECT_EQ(back, name);
    }
    // A high surrogate with no low one after it is not valid UTF-16, so encoding reports failure.
    UniChar loneHigh[] = {'a', 0xD800};
    std::string out;
    EXPECT_FALSE(FSNameCodec::Encode(loneHigh, 2, out));
}

} // namespace

namespace {

// A file's id leads back to it wherever it went; what is gone, a folder and
// an id never given do not resolve.
TEST_F(SpecTest, FileIDsResolveToTheFileWhereverItWent) {
    WriteFile("a", "a");
    ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
    FSCatalogInfo folder = InfoOf(Ref());
    FSCatalogInfo sub = InfoOf(Ref("sub"));
    // The id is taken before the move and the rename, and the later lookups use this same value.
    const UInt32 fileID = InfoOf(Ref("a")).nodeID;
    Str255 name{};
    // Each call starts from a fresh block but writes into the shared name buffer, so a check of
    // name must directly follow the resolve it belongs to. The error is compared with ioResult
    // because callers may read either.
    auto resolve = [&](UInt32 id) {
        HParamBlockRec pb{};
        pb.fidParam.ioVRefNum = folder.volume;
        pb.fidParam.ioFileID = SInt32(id);
        pb.fidParam.ioNamePtr = name;
        OSErr err = PBResolveFileIDRefSync(&pb);
        EXPECT_EQ(pb.fidParam.ioResult, err);
        return std::make_pair(err, pb.fidParam.ioSrcDirID);
    };
    EXPECT_EQ(resolve(fileID), std::make_pair(noErr, SInt32(folder.nodeID)));
    EXPECT_EQ(Pascal(name), "a");

    FSRef ref = Ref("a"), destination = Ref("sub");
    ASSERT_EQ(FSMoveObject(&ref, &destination, nullptr), noErr);
    // The ref for the rename is made anew from the path in the new folder, after the move.
    FSRef moved = Ref("sub/a");
    ASSERT_EQ(FSRenameUnicode(&moved, 1, Units("b").data(), 0, nullptr), noErr);
    EXPECT_EQ(resolve(fileID), std::make_pair(noErr, SInt32(sub.nodeID))) << "moved and renamed";
    EXPECT_EQ(Pascal(name), "b");

    const struct {
        UInt32 id;
        OSErr err;
    } refused[] = {{sub.nodeID, notAFileErr}, {0, fidNotFound}, {2, fidNotFound}, {0x7FFFFFF0, fidNotFound}};
    for (const auto& c : refused)
        EXPECT_EQ(resolve(c.id).first, c.err) << c.id;
    // The file is removed with a system call and not through the File Manager, so an answer
    // remembered from the earlier lookups must not be given.
    ASSERT_EQ(::unlink(Path("sub/b").c_str()), 0);
    EXPECT_EQ(resolve(fileID).first, fidNotFound) << "deleted behind the File Manager's back";
}

// A data fork opened for reading from an FSSpec is the file its name stands
// for at the open, whatever was there when the FSSpec was made: the file
// opened and the one looked up are the same, and a catalog read of the fork's
// item within a tree pass tells that file's size.
TEST_F(SpecTest, OpeningADataForkFindsTheFileTheNameStandsForNow) {
    const std::string longName = "A name much longer than thirty-one bytes.dat";
    struct Case {
        const char* what;
        std::string name;
        // A plain function pointer takes only lambdas without captures, so all they need comes in
        // as arguments. An ASSERT inside one leaves only the lambda, and the case goes on.
        void (*change)(const std::string& path, const std::string& folder, const FSSpec& spec);
        OSErr opened;
        const char* content;
    } cases[] = {
        {"plain name", "plain", [](const std::string&, const std::string&, const FSSpec&) {}, noErr, "first"},
        {"short form", longName, [](const std::string&, const std::string&, const FSSpec&) {}, noErr, "first"},
        {"plain name replaced",
         "replaced",
         [](const std::string& path, const std::string& folder, const FSSpec&) {
             // The temporary stream is closed at the end of this statement, so the content is
             // written before the rename puts this different file in the old one's place.
             std::ofstream(folder + "other") << "the second one";
             ASSERT_EQ(std::rename((folder + "other").c_str(), path.c_str()), 0);
         },
         noErr, "the second one"},
        {"short form's file replaced",
         longName,
         [](const std::string& path, const std::string& folder, const FSSpec&) {
             // Unlike a plain name, a short form does not pass to another file that takes over the
             // same long name, so the open finds nothing.
             std::ofstream(folder + "other") << "the second one";
             ASSERT_EQ(std::rename((folder + "other").c_str(), path.c_str()), 0);
         },
         fnfErr, ""},
        {"removed", "removed",
         [](const std::string& path, const std::string&, const FSSpec&) { ::unlink(path.c_str()); }, fnfErr,
         ""},
        {"short form taken by a real file",
         longName,
         [](const std::string&, const std::string& folder, const FSSpec& spec) {
             std::ofstream(folder + Pascal(spec.name)) << "literal";
         },
         noErr, "literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.name, "first");
        FSRef ref = Ref(c.name);
        FSSpec spec;
        ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
        // The change happens after the FSSpec was made and before the open; that order is what the
        // test is about.
        c.change(Path(c.name), Path() + "/", spec);
        FSIORefNum fork = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &fork), c.opened);
        if (c.opened != noErr) {
            EXPECT_EQ(fork, 0);
        } else {
            // The buffer is longer than any content in the table, so the read hits the end and
            // returns eofErr while actual gives the true length, 14 for "the second one".
            std::string content(64, '\0');
            ByteCount actual = 0;
            EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, content.size(), content.data(), &actual), eofErr);
            EXPECT_EQ(content.substr(0, actual), c.content);
            FSRef opened;
            // The ref comes from the open fork and not from the name, so the size checked below is
            // that of the file really opened.
            ASSERT_EQ(FSGetForkCBInfo(fork, 0, nullptr, nullptr, nullptr, &opened, nullptr), noErr);
            FSCatalogInfo info{};
            {
                // An items-only pass keeps its look at a file for as long as it lives. The inner
                // block ends it before the next case changes files under the same names.
                FSTreePass pass(FSTreePass::kItemsOnly);
                ASSERT_EQ(FSGetCatalogInfo(&opened, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr), noErr);
            }
            EXPECT_EQ(info.dataLogicalSize, UInt64(std::strlen(c.content)));
            EXPECT_EQ(FSCloseFork(fork), noErr);
        }
        ::unlink(Path(c.name).c_str());
        ::unlink(Path(Pascal(spec.name)).c_str());
    }
    FSSpec folder;
    FSRef here = Ref();
    ASSERT_EQ(FSGetCatalogInfo(&here, 0, nullptr, nullptr, &folder, nullptr), noErr);
    FSIORefNum fork = 0;
    // An FSSpec can name a folder, but a folder has no data fork to open.
    EXPECT_EQ(FSpOpenDF(&folder, fsRdPerm, &fork), notAFileErr);
}

} // namespace
