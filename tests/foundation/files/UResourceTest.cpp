// Resource files through CResFile and UResource: saving grows only, reading
// zero-fills, and the current resource file is put back whatever happens.
#include "FileTestSupport.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UResource.h"
#include "tests/support/FailureCode.h"

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using UResourceTest = FileTest;

TEST_F(UResourceTest, SavingMakesTheFileAndGrowsButNeverShrinks) {
    TFSSpec doc = Spec("Document");
    char twelve[] = "ABCDEFGHIJKL";
    UResource::SaveAsResource(doc, twelve, 12, 'DISC', 1, nullptr);
    EXPECT_TRUE(doc.Exists());
    // The bytes went to the resource fork; the data fork stays empty.
    EXPECT_EQ(ReadFile("Document"), "");
    char eight[] = "12345678";
    // The name is a Pascal string with its length, 4, in front. The literal is split because "D"
    // is a hex digit and would otherwise be read as part of the \x04 escape.
    UResource::SaveAsResource(doc, eight, 8, 'DISC', 1,
                              reinterpret_cast<const unsigned char*>("\x04"
                                                                     "Disc"));

    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_TRUE(UResource::GetAResource(doc, buffer, sizeof buffer, 'DISC', 1, true));
    // The second save replaced the first 8 bytes and left the resource 12 long, so "IJKL" is still
    // there from the first. The 16-byte buffer has 4 bytes to spare, filled with 'x' beforehand to
    // show that they are cleared.
    EXPECT_EQ(std::string(buffer, 12), "12345678IJKL");
    EXPECT_EQ(std::string(buffer + 12, 4), std::string(4, '\0')) << "the rest is cleared";
    // A buffer shorter than the resource gets as many bytes as fit, and that still counts as
    // success.
    char small[4];
    ASSERT_TRUE(UResource::GetAResource(doc, small, sizeof small, 'DISC', 1, false));
    EXPECT_EQ(std::string(small, 4), "1234");
}

TEST_F(UResourceTest, ReadingAFileWithoutAResourceFork) {
    WriteFile("plain", "data only");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The last argument decides how a missing resource is told: false returns false, true raises
    // an error. The buffer is zeroed even when nothing is found.
    EXPECT_FALSE(UResource::GetAResource(Spec("plain"), buffer, 4, 'DISC', 1, false));
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
    EXPECT_EQ(CodeOf([&] { UResource::GetAResource(Spec("plain"), buffer, 4, 'DISC', 1, true); }),
              resNotFound);
    char data[] = "x";
    // Now the file has a resource fork but no 'TRCK' in it, which must be told in the same two
    // ways.
    UResource::SaveAsResource(Spec("plain"), data, 1, 'DISC', 1, nullptr);
    EXPECT_FALSE(UResource::GetAResource(Spec("plain"), buffer, 4, 'TRCK', 1, false));
    EXPECT_NE(CodeOf([&] { UResource::GetAResource(Spec("plain"), buffer, 4, 'TRCK', 1, true); }), 0);
}

TEST_F(UResourceTest, TheCurrentResourceFileIsPutBackAfterSuccessAndFailure) {
    char data[] = "abc";
    UResource::SaveAsResource(Spec("first"), data, 3, 'TEST', 128, nullptr);
    CResFile outer;
    outer.Specify(Spec("first"));
    outer.Open(fsRdWrPerm);
    outer.MakeCurrent();
    // Each save and read below works on another file, and each must leave this number current
    // again.
    short current = CurResFile();

    UResource::SaveAsResource(Spec("second"), data, 3, 'TEST', 128, nullptr);
    EXPECT_EQ(CurResFile(), current);
    char buffer[3];
    UResource::GetAResource(Spec("second"), buffer, 3, 'TEST', 128, true);
    EXPECT_EQ(CurResFile(), current);
    EXPECT_NE(CodeOf([&] { UResource::GetAResource(Spec("second"), buffer, 3, 'NONE', 1, true); }), 0);
    EXPECT_EQ(CurResFile(), current);
    // A file that cannot be opened for writing: its folder is read-only.
    MakeFolder("locked");
    UResource::SaveAsResource(Spec("locked/doc"), data, 3, 'TEST', 128, nullptr);
    chmod(Path("locked").c_str(), 0555);
    // Root is not held back by permission bits, so the failure cannot be provoked there and the
    // save is skipped.
    SInt32 failed = geteuid() == 0 ? 0 : CodeOf([&] {
        UResource::SaveAsResource(Spec("locked/doc"), data, 3, 'TEST', 129, nullptr);
    });
    // The folder is made writable again before the checks, so that the scratch folder can be
    // cleared away.
    chmod(Path("locked").c_str(), 0755);
    if (geteuid() != 0) {
        EXPECT_NE(failed, 0);
    }
    EXPECT_EQ(CurResFile(), current);

    // An open file stays open after a save.
    UResource::SaveAsResource(outer, data, 3, 'MORE', 1, nullptr);
    // A save given a CResFile that was already open leaves closing it to the caller.
    EXPECT_TRUE(outer.IsOpen());
    outer.Close();
    EXPECT_FALSE(outer.IsOpen());
}

TEST_F(UResourceTest, GetAResourceLeavesTheFileItOpenedOpen) {
    char data[] = "abc";
    UResource::SaveAsResource(Spec("doc"), data, 3, 'TEST', 128, nullptr);
    CResFile file;
    file.Specify(Spec("doc"));
    EXPECT_TRUE(file.HasResFork());
    char buffer[3];
    // The test does not open the file itself, so finding it open afterwards shows that
    // GetAResource did, and that the caller has to close it.
    ASSERT_TRUE(UResource::GetAResource(file, buffer, 3, 'TEST', 128, false));
    EXPECT_TRUE(file.IsOpen());
}

TEST_F(UResourceTest, VolumeAliasesRoundTrip) {
    char data[] = "x";
    UResource::SaveAsResource(Spec("prefs"), data, 1, 'TEST', 128, nullptr);
    CResFile file;
    file.Specify(Spec("prefs"));
    file.Open(fsRdWrPerm);
    // The alias calls below take no file, so they work on the current resource file. It must be
    // open for writing and made current first.
    file.MakeCurrent();
    EXPECT_EQ(UResource::ResolveVolumeAlias(5), 0) << "no such alias";
    short volume = Spec().GetVolume();
    EXPECT_EQ(CodeOf([&] { UResource::SaveVolumeAlias(volume, 5); }), 0);
    EXPECT_EQ(CodeOf([&] { UResource::SaveFileAlias(Spec("prefs"), 6); }), 0);
    // Id 5 gave 0 before the save; now it leads back to the same volume number.
    EXPECT_EQ(UResource::ResolveVolumeAlias(5), volume);
    file.Update();
    file.Close();
    // An alias needs an existing target, so a missing file raises fnfErr.
    EXPECT_EQ(CodeOf([&] { UResource::SaveFileAlias(Spec("gone"), 7); }), fnfErr);
}

TEST_F(UResourceTest, ResFileCreatesItsMapOnAnExistingFile) {
    WriteFile("existing", "keep me");
    CResFile file;
    file.Specify(Spec("existing"));
    EXPECT_FALSE(file.HasResFork());
    // On a file that already exists this adds the resource fork and leaves the data fork as it
    // was.
    file.CreateNew('ZAv3', 'ZaZA');
    EXPECT_TRUE(file.HasResFork());
    EXPECT_EQ(ReadFile("existing"), "keep me");
    CResFile missing;
    missing.Specify(Spec("missing"));
    EXPECT_EQ(CodeOf([&] { missing.Open(fsRdPerm); }), fnfErr);
    // The failed open must not leave the object believing it has a file open.
    EXPECT_FALSE(missing.IsOpen());
}

} // namespace
