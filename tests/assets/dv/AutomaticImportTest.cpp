// A whole tape imported from the simulated camcorder without the application:
// scenes where the clocks jump, sound segments where the format changes, and
// a video disc whose camera item becomes the imported video at write time.
#include "firewire/FireWireSimulation.h"
#include "src/assets/dv/FWDV_AutomaticImport.h"
#include "src/assets/dv/FWDV_Camera.h"
#include "src/assets/dv/FWDV_FileStore.h"
#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/system/CPreferences.h"
#include "tests/assets/dv/DVFrames.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

namespace {

// Bytes in one 525-line DV frame, the unit in which the sound segments are measured below.
constexpr long kFrame = 120000;

// The settings the import reads: where the converted items go.
class ImportPreferences : public CPreferences {
public:
    explicit ImportPreferences(const TFSSpec& folder) : fFolder(folder) {}
    short GetMarkerSetting() override { return 0; }
    void SetMarkerSetting(short) override {}
    void SetFadeSetting(short) override {}
    Boolean GetWriteCDText() override { return false; }
    Boolean GetPreferDAO() override { return true; }
    Boolean GetUseHighQualityAudio() override { return false; }
    short GetCDWriteSpeed() override { return 63; }
    short GetDVDWriteSpeed() override { return 63; }
    void SetFillIndicatorCDSectors(long) override {}
    void SetFillIndicatorDVDSectors(long) override {}
    Boolean GetCloseDisc() override { return true; }
    Boolean GetEnableBurnProof() override { return true; }
    long GetRamCacheSize() override { return 0; }
    // The import asks for its folder here. The same one is given for any kind of item, and true
    // tells the caller that the folder was filled in. The other overrides return fixed values or
    // do nothing.
    bool GetConvertedItemsFolder(TFSSpec& folder, short) override {
        folder = fFolder;
        return true;
    }

private:
    TFSSpec fFolder;
};

class AutomaticImport : public ScratchFolderTest {
protected:
    AutomaticImport() : ScratchFolderTest("kavor-dvimport") {}
    void TearDown() override {
        // The settings file is state of the simulation as a whole and lies in the scratch folder,
        // so the simulation has to let go of it before the base class clears up.
        FWSimUseSettingsFile("");
        ScratchFolderTest::TearDown();
    }
    // The tape and the settings are written before the simulation is pointed at them. Extra lines
    // land at the end of the [camcorder] section, so a fault given there belongs to this
    // camcorder.
    void Camcorder(const std::vector<DVScene>& scenes, const std::string& lines = "") {
        WriteDVTape(Path("tape.dv"), scenes);
        WriteFile("dvsim.conf", "[camcorder]\ntape = tape.dv\n" + lines);
        FWSimUseSettingsFile(Path("dvsim.conf"));
    }
};

TEST_F(AutomaticImport, ScenesAndSoundSegmentsOfATape) {
    // Scenes last 30, 30 and 28 frames. Their second numbers, 0, 100 and 300, leap further than
    // the frames in between, which is what splits them into scenes. The last two numbers choose
    // the sound: 1 and 2 give 12 bits at 32000, zeros give 16 bits at 48000.
    Camcorder({{30, 0, 1, 2}, {30, 100, 0, 0}, {28, 300, 0, 0}});
    TFSSpec target(Path("import.dv").c_str());
    TRackPtr<FWDV_StoreArray> scenes;
    std::vector<SVideoSegment> segments;
    ASSERT_EQ(FWDV_DoAutomaticImport(nullptr, scenes, segments, &target, false, nullptr, nullptr, nullptr, -1, false),
              0);
    ASSERT_TRUE(scenes);
    ASSERT_EQ(scenes->GetMemberCount(), 3);
    EXPECT_EQ(scenes->GetMember(0)->GetFrameCount(), 30);
    EXPECT_EQ(scenes->GetMember(1)->GetFrameCount(), 30);
    EXPECT_EQ(scenes->GetMember(2)->GetFrameCount(), 28);
    // Three scenes make two segments, because the sound changes only after the first. The second
    // segment joins 30 + 28 = 58 frames, 6960000 bytes.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].bytes, Int64(30 * kFrame));
    EXPECT_EQ(segments[0].quantisation, 12);
    EXPECT_EQ(segments[0].samplingRate, 32000);
    EXPECT_EQ(segments[1].bytes, Int64(58 * kFrame));
    EXPECT_EQ(segments[1].quantisation, 16);
    EXPECT_EQ(segments[1].samplingRate, 48000);
    EXPECT_EQ(ReadFile("import.dv"), ReadFile("tape.dv"));
}

TEST_F(AutomaticImport, ARewindRefusedAtTheStartGoesStraightToImporting) {
    Camcorder({{30, 0}});
    TRackPtr<FWDV_StoreArray> scenes;
    std::vector<SVideoSegment> segments;
    // No target is given, yet the import still records to a file of its own. The limit of 10 cuts
    // a scene of 30 frames short, where the other tests pass -1 and get the whole tape.
    ASSERT_EQ(FWDV_DoAutomaticImport(nullptr, scenes, segments, nullptr, true, nullptr, nullptr, nullptr, 10, false), 0);
    ASSERT_TRUE(scenes);
    EXPECT_EQ(scenes->GetMember(0)->GetFrameCount(), 10) << "the frame limit is exact";
    auto* file = dynamic_cast<FWDV_FileStore*>(scenes->GetMember(0)->GetMember(0));
    ASSERT_NE(file, nullptr);
    // The store has a flag that removes its file on closing. It must be off after a success, or
    // the recording would vanish with the store.
    EXPECT_FALSE(file->GetDeleteOnClose()) << "a successful import keeps its file";
}

TEST_F(AutomaticImport, AFailureDeletesThePartialRecording) {
    // C3 75 is the command to play, so the tape never runs and no frame arrives. The caller gets
    // -6, a null scene list and no leftover file.
    Camcorder({{30, 0}}, "fault = rejected c3 75\n");
    TFSSpec target(Path("import.dv").c_str());
    TRackPtr<FWDV_StoreArray> scenes;
    std::vector<SVideoSegment> segments;
    EXPECT_EQ(FWDV_DoAutomaticImport(nullptr, scenes, segments, &target, false, nullptr, nullptr, nullptr, -1, false),
              -6);
    EXPECT_FALSE(scenes);
    EXPECT_FALSE(Exists("import.dv"));
}

TEST_F(AutomaticImport, AStopBeforeTheFirstFrameIsSilent) {
    Camcorder({{30, 0}});
    TRackPtr<FWDV_StoreArray> scenes;
    std::vector<SVideoSegment> segments;
    // The stop function answers true the first time it is asked. The result 1 tells a stop apart
    // from success, 0, and from the negative errors.
    auto always = [](void*) { return true; };
    EXPECT_EQ(FWDV_DoAutomaticImport(nullptr, scenes, segments, nullptr, false, always, nullptr, nullptr, -1, false), 1);
}

// The video disc's write imports its camera item first; the chapter marks
// fall where the second and third scenes begin.
TEST_F(AutomaticImport, AVideoDiscImportsItsCameraItemInPlace) {
    Camcorder({{30, 0}, {30, 100}, {30, 300}});
    Run("mkdir " + Path("converted"));
    ImportPreferences preferences(TFSSpec(Path("converted").c_str()));
    struct StPreferences {
        CPreferences* saved;
        // Putting the old preferences back in a destructor also covers a failed ASSERT, which
        // returns early. The object is declared after the preferences and so destroyed before
        // them, which keeps gPrefs from pointing at a dead object.
        ~StPreferences() { gPrefs = saved; }
    } restore{std::exchange(gPrefs, &preferences)};
    std::vector<FWUnitInfo> units;
    FWSimCopyUnits(units);
    ASSERT_EQ(units.size(), 1u);
    // The camera is declared before the disc because the camera asset holds a pointer to it; in
    // this order the disc goes first.
    FWDV_Camera camera(units[0]);
    camera.Initialize();
    CVideoDisc disc;
    // A plain video takes position 1, so the camera item sits at 2. After the import the count is
    // still 2 and a video stands at 2: the item was replaced, not appended.
    disc.InsertAsset(new KavorMediaAssetVideo, KavorMediaAssetList::kAppend);
    auto* asset = new KavorMediaAssetCamera(&camera);
    asset->SetRewindBeforeDVImport(false);
    disc.InsertAsset(asset, KavorMediaAssetList::kAppend);
    disc.ImportMedia(nullptr);
    KavorMediaAssetList* list = disc.GetAssets();
    ASSERT_EQ(list->GetNumberOfAssets(), 2);
    auto* video = dynamic_cast<KavorMediaAssetVideo*>(list->GetNthAsset(2));
    ASSERT_NE(video, nullptr);
    // Three scenes give two marks, since the first scene starts with the movie and needs none. At
    // 3003 units a frame they fall at 90090 and 180180.
    ASSERT_EQ(video->GetSceneIndexCount(), 2);
    EXPECT_EQ(video->GetSceneIndexTime(0), 30 * 3003);
    EXPECT_EQ(video->GetSceneIndexTime(1), 60 * 3003);
    ASSERT_NE(video->GetFileInfo(), nullptr);
    // ReadFile takes names relative to the scratch folder, so the folder's path is cut from the
    // front of the full one.
    EXPECT_EQ(ReadFile(video->GetFileInfo()->GetFSSpec().GetPosixPath().substr(Path().size())), ReadFile("tape.dv"));
}

} // namespace
