// A session of a disc in the emulated recorder imported from the ISO volume
// dialog: the user picks the disc's last session in the import dialog, and the
// tree card then lists the session's files as items of the old session.
#include "tests/ui/VolumeDialogFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/icons/IconServices.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/LException.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/views/CScrollPane.h"
#include "src/ui/datadisc/CISOBuilderManager.h"
#include "src/ui/datadisc/CISOBuilderPane.h"
#include "src/ui/sessions/CImportSessionDLOG.h"
#include "src/ui/sessions/CSessionList.h"
#include "src/ui/volumedialogs/CISOBuilderCard.h"
#include "src/ui/volumedialogs/CISODLOG.h"
#include "src/ui/volumedialogs/VolumeDialogCommands.h"
#include "tests/platform/carbon/CurrentWorld.h"
#include "tests/support/EmulatedCDRecorder.h"
#include "tests/support/IconFiles.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/ui/TwoSessionDisc.h"

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using volumedialogs::FrontDialog;
using volumedialogs::kImportSessionCommand;

constexpr long kTicksOfCheck = CImportSessionDLOG::kCheckTicks * 1000000000LL / 60 + 1;

// What the window shows, 0xAARRGGBB a pixel, as the presenter writes it out.
struct Picture {
    int width = 0, height = 0;
    std::vector<UInt32> pixels;
};

Picture PictureOfWindow(WindowRef window, const std::string& path) {
    Picture picture;
    EXPECT_EQ(HeadlessPresenter::DumpWindowPNG(window, path.c_str()), noErr);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(png);
        picture.width = cairo_image_surface_get_width(png);
        picture.height = cairo_image_surface_get_height(png);
        const unsigned char* data = cairo_image_surface_get_data(png);
        int stride = cairo_image_surface_get_stride(png);
        picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(&picture.pixels[size_t(y) * size_t(picture.width)], data + y * stride,
                        size_t(picture.width) * 4);
    }
    cairo_surface_destroy(png);
    return picture;
}

// The small icon of a suite as it stands on any background: the pixels it
// paints the same over white and over black, the others left out (0).
std::vector<UInt32> Stamp(short iconID) {
    Handle suite = nullptr;
    EXPECT_EQ(GetIconSuite(&suite, iconID, kSelectorAllSmallData), noErr);
    Rect box{0, 0, 16, 16};
    std::vector<std::vector<UInt32>> over;
    for (bool black : {false, true}) {
        CurrentWorld world(box);
        black ? PaintRect(&box) : EraseRect(&box);
        EXPECT_EQ(PlotIconSuite(&box, kAlignNone, kTransformNone, suite), noErr);
        over.push_back(iconfiles::Pixels(world.World(), 16, 16));
    }
    DisposeIconSuite(suite, true);
    std::vector<UInt32> stamp(over[0].size());
    for (size_t i = 0; i < stamp.size(); ++i)
        stamp[i] = over[0][i] == over[1][i] ? over[0][i] | 0xFF000000 : 0;
    return stamp;
}

// Where in the picture the stamp stands whole.
int CountStamps(const Picture& picture, const std::vector<UInt32>& stamp) {
    int found = 0;
    for (int y = 0; y + 16 <= picture.height; ++y)
        for (int x = 0; x + 16 <= picture.width; ++x) {
            bool whole = true;
            for (int i = 0; i < 256 && whole; ++i)
                whole = stamp[size_t(i)] == 0 ||
                        (picture.pixels[size_t(y + i / 16) * size_t(picture.width) + size_t(x + i % 16)] |
                         0xFF000000) == stamp[size_t(i)];
            found += whole;
        }
    return found;
}

CView* SessionPanes(const char* name) {
    if (std::strcmp(name, "CScrollPane") == 0) return new CScrollPane;
    return nullptr;
}

class ImportSessionIntoTreeTest : public volumedialogs::VolumeDialogTest {
protected:
    // The emulated drive's waits yield the main thread of the thread library.
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        VolumeDialogTest::SetUp();
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&SessionPanes);
        std::string pattern = "/tmp/kavor-import-tree-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        fRecorder.Stop();
        UAddDITLItems::SetPaneFactory(fFactory);
        RunCommand("rm -rf '" + fFolder + "'");
        VolumeDialogTest::TearDown();
    }

    std::string Path(const std::string& name) const { return fFolder + "/" + name; }

    void LoadXorrisoDisc() {
        std::string image;
        ASSERT_TRUE(twosessiondisc::MakeImage(fFolder, image));
        twosessiondisc::WriteMedium(fFolder, image, twosessiondisc::Layout(image.size()));
        ASSERT_NE(fRecorder.Start(MmcSimMedium::CDR, Path("medium.bin"), &fClock), nullptr);
    }

    UAddDITLItems::PaneFactory fFactory = nullptr;
    std::string fFolder;
    EmulatedCDRecorder fRecorder;
};

TEST_F(ImportSessionIntoTreeTest, TheLastSessionBecomesTheTreeAndItsFilesShowAsItemsOfTheOldSession) {
    ASSERT_NO_FATAL_FAILURE(LoadXorrisoDisc());
    CISOBuilder builder;
    long importFailure = 0;
    short chosenSession = -1;
    struct Row {
        long level;
        std::string name;
        bool folder;
        short state;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    int markers = -1, markedRows = 0;
    // The ISO dialog's command opens the import dialog, whose own loop takes
    // the next step: one look at the recorder, then OK on the last session.
    fApplication->steps.push_back([&] {
        try {
            FrontDialog<CISODLOG>()->DoCommand(kImportSessionCommand);
        } catch (const LException& e) {
            importFailure = e.GetErrorCode();
        }
    });
    fApplication->steps.push_back([&] {
        CImportSessionDLOG* dialog = FrontDialog<CImportSessionDLOG>();
        ASSERT_NE(dialog, nullptr);
        fClock.Advance(kTicksOfCheck);
        long sleep = 0;
        dialog->Dawdle(&sleep);
        ASSERT_EQ(dialog->GetList()->GetRowCount(), 2);
        dialog->GetList()->SelectCell(Point{1, 0}, false, true);
        chosenSession = dialog->GetList()->GetSelectedSession(false);
        dialog->DoCommand(CImportSessionDLOG::kOKCommand);
    });
    fApplication->steps.push_back([&] {
        CISODLOG* dialog = FrontDialog<CISODLOG>();
        CISOBuilderPane* list = dialog->GetTreeCard()->GetList();
        list->OpenNode(0, true);
        CISOBuilderManager* manager = list->GetISOManager();
        for (long row = 0; row < manager->CountNodes(); ++row) {
            rows.push_back({manager->GetNodeLevel(row), Utf8(manager->GetNodeMacName(row)),
                            manager->IsContainer(row), manager->GetSessionState(row)});
            markedRows += manager->GetSessionState(row) == 1;
        }
        CWindow* window = dialog->GetWindow();
        Rect all{0, 0, 2000, 2000};
        InvalWindowRect(window->GetMacWindow(), &all);
        window->Update();
        Picture picture = PictureOfWindow(window->GetMacWindow(), Path("tree.png"));
        markers = CountStamps(picture, Stamp(CISOBuilderPane::cOldSessionIcon));
    });
    fApplication->steps.push_back([] { FrontDialog<CISODLOG>()->DoCommand(kOKCommand); });

    auto dialog = std::make_unique<CISODLOG>();
    dialog->IISODLOG(fApplication.get(), &builder);
    ASSERT_TRUE(dialog->DoISODLOG(nullptr));

    EXPECT_EQ(importFailure, 0);
    EXPECT_EQ(chosenSession, 2);
    // The files of both sessions, as the last one's directories hold them,
    // under their ISO 9660 names (a builder that makes no Joliet volume reads
    // no Joliet names); a folder row has no session state of its own.
    std::vector<Row> expected{{1, "Kavor second session", true, 0},
                              {2, "B", true, 0},
                              {3, "TWO.BIN", false, 1},
                              {2, "ONE.TXT", false, 1}};
    EXPECT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < std::min(rows.size(), expected.size()); ++i)
        EXPECT_EQ(rows[i], expected[i]) << i << ": " << rows[i].level << " " << rows[i].name << " " << rows[i].folder
                                        << " " << rows[i].state;
    EXPECT_EQ(markedRows, 2);
    EXPECT_EQ(markers, markedRows) << "one old-session marker a file row of the old session";
}

} // namespace
