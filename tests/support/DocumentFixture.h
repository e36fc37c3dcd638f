// The application started headless as the program starts it, with its one
// document made as the start-up's New command makes it: the main window,
// the formats drawer and the preferred disc type shown. Tests reach the
// document through gDoc, drive it with null events and commands, and dump
// its window.
#pragma once

#include "carbon/HeadlessPresenter.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/framework/windows/CWindow.h"
#include "tests/app/StartupFixture.h"

#include <filesystem>
#include <initializer_list>
#include <string>

class DocumentTest : public StartupTest {
protected:
    void TearDown() override {
        delete gDoc;
        StartupTest::TearDown();
    }

    // Starts the program with the keys held at start, then makes the
    // document; the keys are let go before the document is made, as the
    // launch does before the first event.
    CRiduDORURDoc& StartWithDocument(std::initializer_list<UInt16> heldKeys = {}) {
        CRiduDORURApp& application = Start(heldKeys);
        application.CreateDocument();
        EXPECT_NE(gDoc, nullptr);
        return *gDoc;
    }

    // The same with a document of a test's own class, made and initialised
    // as the application makes its document.
    template <class D> D& StartWithDocumentOf(std::initializer_list<UInt16> heldKeys = {}) {
        CRiduDORURApp& application = Start(heldKeys);
        auto* document = new D;
        try {
            document->IRiduDORURDoc(&application, false);
        } catch (...) {
            delete document;
            throw;
        }
        return *document;
    }

    // What the event loop hands the periodicals when nothing happens.
    static void NullEvent() {
        EventRecord idle{};
        idle.what = nullEvent;
        idle.when = TickCount();
        gDoc->SpendTime(idle);
    }

    // The frame of a main-window view in window coordinates.
    static HIRect FrameOf(OSType id) {
        CHIView view = gDoc->GetKavor6Control(id);
        HIRect frame = view.Frame();
        HIViewConvertRect(&frame, view.GetSuperview(), CHIView::FindContentView(MainWindow()));
        return frame;
    }

    static WindowRef MainWindow() { return gDoc->GetWindow()->GetMacWindow(); }

    // The window as drawn now, as a PNG file under the temporary folder.
    static std::filesystem::path DumpMainWindow(const std::string& name) {
        EventRecord event;
        for (int i = 0; i < 10 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
        gDoc->GetWindow()->Update();
        std::filesystem::path dump = std::filesystem::temp_directory_path() / ("kavor-" + name + ".png");
        EXPECT_EQ(HeadlessPresenter::DumpWindowPNG(MainWindow(), dump.c_str()), noErr);
        return dump;
    }
};
