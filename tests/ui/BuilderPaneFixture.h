// The data disc's file list in a window of its own, over a real builder and a
// small tree of files in a scratch folder, run by the application's own loop
// on the virtual clock with a scripted user. After every edit the rows must
// say what the builder holds.
#pragma once

#include "tests/framework/ArrayPaneFixture.h"
#include "tests/support/LoopApplicationTest.h"
#include "tests/support/Utf8.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/drag/CDropData.h"
#include "src/ui/datadisc/CISOBuilderManager.h"
#include "src/ui/datadisc/CISOBuilderPane.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace builderpane {

class BuilderPaneTest : public LoopApplicationTest {
protected:
    void SetUp() override {
        LoopApplicationTest::SetUp();
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/builderpane-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        for (const char* folder : {"Disc", "Disc/Sub", "Disc/Empty", "Other", "Twin"}) Folder(folder);
        WriteFile("Disc/a.txt", std::string(5000, 'a'));
        WriteFile("Disc/b.txt", "b");
        WriteFile("Disc/Sub/c.txt", "c");
        WriteFile("Other/a.txt", "other a");
        WriteFile("Other/b.txt", "other b");
        WriteFile("Other/x.txt", "x");
        WriteFile("Twin/x.txt", "twin x");
    }

    void TearDown() override {
        gInBackground = false;
        if (!fRoot.empty()) std::system(("rm -rf '" + fRoot + "'").c_str());
        LoopApplicationTest::TearDown();
    }

    std::string Path(const std::string& name) const { return fRoot + "/" + name; }
    void Folder(const std::string& name) { ASSERT_EQ(mkdir(Path(name).c_str(), 0755), 0); }
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }

    // A shown, active window holding the list of a new builder, 400 × 300,
    // the gopher.
    template <class Pane = CISOBuilderPane> Pane* MakePane(unsigned char naming = CISOBuilder::kNamingMac) {
        fBuilders.push_back(std::make_unique<CISOBuilder>());
        fBuilder = fBuilders.back().get();
        fBuilder->SetNaming(naming);
        auto* director = new CDirector(fApplication.get());
        auto* window = new arraypanes::PaneWindow<CWindow>;
        window->IWindowFromRef(NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, Rect{100, 100, 400, 500}),
                               false, gDesktop, director);
        director->SetWindow(window);
        window->Select();
        auto* pane = new Pane;
        pane->IISOBuilderPane(window, window, 400, 300, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, nullptr, fBuilder);
        pane->SetWantsClicks(true);
        pane->BecomeGopher(true);
        fPane = pane;
        return pane;
    }

    // A drop of the items on the row (-1: below the rows); false when the
    // user refused it (the silent failure, which the drop's chore shows
    // nothing for).
    bool Drop(const std::vector<std::string>& items, long row = 0) {
        CDropData drop(CDropData::kFilesElementSize);
        drop.flavor = CDropData::kFilesFlavor;
        drop.position = row;
        drop.dropPoint = Point{100, 150};
        for (const std::string& item : items) drop.files.push_back(Spec(item));
        try {
            fPane->DropData(&drop);
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), 1);
            return false;
        }
        return true;
    }

    // A drop of the pane's selected rows onto the row.
    void DropRows(long row) {
        CDropData drop(CDraggableArrayPane::kCellFlavorSize);
        drop.flavor = CDraggableArrayPane::kCellFlavor;
        drop.position = row;
        UInt8 bytes[CDraggableArrayPane::kCellFlavorSize];
        CDraggableArrayPane::EncodeCell(Point{fPane->GetFirstSelection(), 0}, fPane->GetDragIdentity(), bytes);
        drop.data.Add(bytes);
        fPane->DropData(&drop);
    }

    // The disc made of the folder Disc, its volume row open.
    void MakeDisc() {
        Drop({"Disc"}, -1);
        ASSERT_TRUE(Manager().IsOpen(0));
        ExpectInStep();
    }

    CISOBuilderManager& Manager() { return *fPane->GetISOManager(); }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (long r = 0; r < Manager().CountNodes(); ++r) names.push_back(Utf8(Manager().GetNodeMacName(r)));
        return names;
    }
    long RowNamed(const std::string& name) {
        for (long r = 0; r < Manager().CountNodes(); ++r)
            if (Utf8(Manager().GetNodeMacName(r)) == name) return r;
        return -1;
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (long r = 0; r < Manager().CountNodes(); ++r)
            if (fPane->IsSelected(Point{short(r), 0})) names.push_back(Utf8(Manager().GetNodeMacName(r)));
        return names;
    }
    void Select(const std::vector<std::string>& names) {
        fPane->DeselectAll(false);
        for (const std::string& name : names) fPane->SelectCell(Point{short(RowNamed(name)), 0}, true, false);
    }
    // The source file the builder's entry of that name in the root was made of.
    std::string SourceOf(const std::string& name) {
        tISO9660Node info{};
        if (fBuilder->GetNodeInfo(fBuilder->GetRoot()->GetID(), TCFString(name.c_str()), info) != noErr) return {};
        FSRef ref = TFSSpec(info.fileRef).GetFSRef();
        UInt8 path[1024] = {0};
        if (FSRefMakePath(&ref, path, sizeof path) != noErr) return {};
        return reinterpret_cast<const char*>(path);
    }

    // What the rows must be: the tree walked in order, entering a folder only
    // when its stored flags say open.
    void Expected(UInt32 dir, std::vector<tISOManagerNode>& rows) {
        long flags = 0;
        fBuilder->GetUserFlags(dir, 0, flags);
        rows.push_back({UInt16(flags), dir, 0});
        if (!(flags & kNodeOpen)) return;
        for (long i = 1; i <= fBuilder->GetNumSubnodes(dir); ++i) {
            tISO9660Node info{};
            ASSERT_EQ(fBuilder->GetNodeInfo(dir, i, info), noErr);
            if (info.subdirectoryID) {
                Expected(info.subdirectoryID, rows);
            } else {
                fBuilder->GetUserFlags(dir, i, flags);
                rows.push_back({UInt16(flags), dir, SInt32(i)});
            }
        }
    }
    void ExpectInStep() {
        std::vector<tISOManagerNode> expected;
        if (fBuilder->GetRoot()) Expected(fBuilder->GetRoot()->GetID(), expected);
        ASSERT_EQ(Manager().CountNodes(), long(expected.size()));
        ASSERT_EQ(fPane->GetRowCount(), short(expected.size()));
        for (long r = 0; r < Manager().CountNodes(); ++r) {
            tISOManagerNode row;
            Manager().GetNode(row, r);
            EXPECT_EQ(row.dirID, expected[r].dirID) << "row " << r;
            EXPECT_EQ(row.index, expected[r].index) << "row " << r;
            EXPECT_EQ(Manager().GetNodeFlags(r), expected[r].flags) << "row " << r;
        }
    }

    // Every text of the alerts shown, one string each.
    std::vector<std::string> AlertTexts() {
        std::vector<std::string> texts;
        for (const AlertRequest& alert : fAlerts.shown) {
            std::string all;
            for (const std::string& text : alert.texts) all += text + "\n";
            texts.push_back(all);
        }
        return texts;
    }

    std::string fRoot;
    // Each pane's builder lives as long as the test.
    std::vector<std::unique_ptr<CISOBuilder>> fBuilders;
    CISOBuilder* fBuilder = nullptr;
    CISOBuilderPane* fPane = nullptr;
};

} // namespace builderpane
