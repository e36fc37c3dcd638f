// A window whose port text records draw into, on the virtual clock, and
// helpers to read a record back.
#pragma once

#include "ModelFixture.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/scrap/Scrap.h"
#include "carbon/textedit/TextEdit.h"

#include <string>

class TextEditTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fWindow = NewWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{100, 100, 400, 500});
        SetPortWindowPort(fWindow);
        ClearCurrentScrap();
    }
    void TearDown() override {
        for (TEHandle te : fRecords) TEDispose(te);
        ModelTest::TearDown();
    }

    TEHandle Make(const std::string& text, bool styled = false, Rect dest = Rect{10, 10, 290, 390}) {
        TEHandle te = styled ? TEStyleNew(&dest, &dest) : TENew(&dest, &dest);
        fRecords.push_back(te);
        TESetText(text.data(), long(text.size()), te);
        return te;
    }

    static std::string Text(TEHandle te) { return std::string(*(**te).hText, size_t((**te).teLength)); }
    static std::pair<short, short> Selection(TEHandle te) { return {(**te).selStart, (**te).selEnd}; }

    static TextStyle StyleAt(TEHandle te, short offset) {
        TextStyle style{};
        short height = 0, ascent = 0;
        TEGetStyle(offset, &style, &height, &ascent, te);
        return style;
    }

    WindowRef fWindow = nullptr;
    std::vector<TEHandle> fRecords;
};
