// Stores: views onto a parent, the file of an import, arrays of scenes.
#include "src/assets/dv/FWDV_DVStore.h"
#include "src/assets/dv/FWDV_FileStore.h"
#include "src/assets/dv/FWDV_StoreArray.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/assets/dv/DVFrames.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

namespace {

// Checks how stores behave as views onto a shared parent: how their ranges are clamped, who may
// grow the file and how an array joins them. Most tests write through a view and read back through
// the file, or the other way round, so that a wrong offset on either side shows. The order of
// calls matters: a view opened at the file's end takes over growth from the view before it, and a
// view that has joined an array can no longer change its length.
class DVStore : public ScratchFolderTest {
protected:
    DVStore() : ScratchFolderTest("kavor-dvstore") {}
    TRackPtr<FWDV_FileStore> File(const std::string& name) {
        return TRackPtr<FWDV_FileStore>(new FWDV_FileStore(TFSSpec(Path(name).c_str())));
    }
};

TEST(DVStoreView, AViewIsClampedToItsParent) {
    TRackPtr<FWDV_Store> parent(new FWDV_Store(nullptr, 0, 1000));
    FWDV_Store inside(parent, 400, 900);
    EXPECT_EQ(inside.GetOffset(), Int64(400));
    // The length asked is cut to what the parent has left: min(900, 1000 - 400) = 600.
    EXPECT_EQ(inside.GetLength(), Int64(600));
    FWDV_Store beyond(parent, 1200, 900);
    // An offset past the end is pulled back to 1000, which leaves no bytes, so the view is empty
    // rather than an error.
    EXPECT_EQ(beyond.GetOffset(), Int64(1000));
    EXPECT_EQ(beyond.GetLength(), Int64(0));
    FWDV_Store before(parent, -5, 10);
    EXPECT_EQ(before.GetOffset(), Int64(0));
}

TEST_F(DVStore, OnlyTheLastViewOfAFileGrowsIt) {
    TRackPtr<FWDV_FileStore> file = File("tape.dv");
    TRackPtr<FWDV_Store> first(new FWDV_Store(file, 0, 0));
    const char bytes[] = "0123456789";
    ASSERT_EQ(first->Write(bytes, 0, 10), 0);
    EXPECT_EQ(file->GetLength(), Int64(10));
    // This view starts at byte 10, where the first one ends. As the last view it may grow the
    // file, and its 4 bytes bring the length to 14.
    TRackPtr<FWDV_Store> second(new FWDV_Store(file, file->GetLength(), 0));
    ASSERT_EQ(second->Write(bytes, 0, 4), 0);
    EXPECT_EQ(file->GetLength(), Int64(14));
    EXPECT_EQ(first->SetEOF(20), -50);
    // A byte at offset 10 of the first view would land on the second view's first byte, so the
    // write is refused.
    EXPECT_EQ(first->Write(bytes, 10, 1), -50);
    char back[15] = {};
    ASSERT_EQ(file->Read(back, 0, 14), 0);
    EXPECT_EQ(std::string(back, 14), "01234567890123");
    // The second view holds 4 bytes and the read would end at 7; it fails as a whole instead of
    // returning the bytes there are.
    EXPECT_EQ(second->Read(back, 2, 5), -50);
}

TEST_F(DVStore, AnArrayReadsAcrossItsMembersAndFixesTheirLengths) {
    TRackPtr<FWDV_FileStore> file = File("tape.dv");
    TRackPtr<FWDV_Store> a(new FWDV_Store(file, 0, 0));
    ASSERT_EQ(a->Write("abcdef", 0, 6), 0);
    TRackPtr<FWDV_Store> b(new FWDV_Store(file, 6, 0));
    ASSERT_EQ(b->Write("ghij", 0, 4), 0);
    TRackPtr<FWDV_StoreArray> array(new FWDV_StoreArray);
    // Members are added without gaps, so an empty array takes index 0 only.
    EXPECT_FALSE(array->InsertMember(a, 1));
    ASSERT_TRUE(array->InsertMember(a, 0));
    ASSERT_TRUE(array->InsertMember(b, 1));
    EXPECT_EQ(array->GetLength(), Int64(10));
    char back[6] = {};
    // Member a covers bytes 0 to 5 of the array and b 6 to 9, so four bytes from 4 are "ef" from a
    // and "gh" from b.
    ASSERT_EQ(array->Read(back, 4, 4), 0);
    EXPECT_EQ(std::string(back, 4), "efgh");
    // X replaces the last byte of a and Y the first byte of b; one write is split over both
    // members.
    ASSERT_EQ(array->Write("XY", 5, 2), 0);
    ASSERT_EQ(file->Read(back, 4, 4), 0);
    EXPECT_EQ(std::string(back, 4), "eXYh");
    // As the file's last view b could change its length before; membership in the array is what
    // forbids it now.
    EXPECT_EQ(b->SetEOF(2), FWDV_Store::kLengthFixed);
    EXPECT_EQ(array->SetEOF(2), FWDV_Store::kLengthFixed);
    EXPECT_EQ(array->Write("Z", 10, 1), FWDV_Store::kLengthFixed);
    EXPECT_EQ(array->GetMember(2), nullptr);
}

TEST_F(DVStore, ASceneKnowsItsSystemFromItsFirstFrame) {
    WriteDVTape(Path("pal.dv"), {{3, 0}}, true);
    TRackPtr<FWDV_FileStore> file = File("pal.dv");
    FWDV_DVStore scene(file, 0, file->GetLength());
    EXPECT_EQ(scene.IsPAL(), 1);
    EXPECT_EQ(scene.GetFrameSize(), 144000);
    EXPECT_EQ(scene.GetRoundedFrameBasis(), 25);
    EXPECT_EQ(scene.GetFrameCount(), 3);
    // 1000 bytes are less than one frame, so the system can't be read. IsPAL then gives -50, which
    // is nonzero: compare its result with 1 instead of testing it as a bool.
    FWDV_DVStore shortScene(file, 0, 1000);
    EXPECT_EQ(shortScene.IsPAL(), -50);
    EXPECT_EQ(shortScene.GetFrameCount(), -50);
}

TEST_F(DVStore, ATemporaryFileGoesWithItsStoreButNotWithACopy) {
    std::string path;
    {
        TRackPtr<FWDV_FileStore> temporary(new FWDV_FileStore);
        // The path is taken while the store is alive, since it is needed after the store is gone.
        path = temporary->GetFSSpec().GetPosixPath();
        ASSERT_EQ(temporary->Write("x", 0, 1), 0);
        {
            TRackPtr<CRack> copy = temporary->Dup();
            EXPECT_FALSE(static_cast<FWDV_FileStore*>(copy.get())->GetDeleteOnClose());
        }
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << "a copy leaves the file";
    }
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0) << "the temporary file is gone";
}

} // namespace
