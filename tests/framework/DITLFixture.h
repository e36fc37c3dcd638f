// Item lists, control templates and tab lists written into a temporary
// resource file above the bundle's, for tests that build panes from them.
#pragma once

#include "tests/framework/PaneFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include "base/Endian.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "tests/support/AlertRecorder.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace ditl {

enum : UInt8 {
    kUser = 0,
    kButton = 4,
    kCheckBox = 5,
    kRadio = 6,
    kControl = 7,
    kStatic = 8,
    kEdit = 16,
    kIcon = 32,
    kPicture = 64,
    kDisabled = 0x80,
};

struct Item {
    Rect bounds;
    UInt8 kind;
    std::string data;
};

// The data of a control, icon or picture item.
inline std::string ResourceID(short id) {
    return std::string{char(UInt16(id) >> 8), char(id & 0xFF)};
}

inline void Append16(std::vector<UInt8>& bytes, long value) {
    bytes.push_back(UInt8((UInt16(value) >> 8) & 0xFF));
    bytes.push_back(UInt8(value & 0xFF));
}

inline void AppendRect(std::vector<UInt8>& bytes, const Rect& r) {
    for (short edge : {r.top, r.left, r.bottom, r.right})
        Append16(bytes, edge);
}

// Count - 1, then per item 4 unused bytes, the rectangle, kind, data
// length and data, padded to an even length.
inline std::vector<UInt8> ItemList(const std::vector<Item>& items) {
    std::vector<UInt8> bytes;
    Append16(bytes, long(items.size()) - 1);
    for (const Item& item : items) {
        bytes.insert(bytes.end(), 4, 0);
        AppendRect(bytes, item.bounds);
        bytes.push_back(item.kind);
        bytes.push_back(UInt8(item.data.size()));
        bytes.insert(bytes.end(), item.data.begin(), item.data.end());
        if (item.data.size() & 1) bytes.push_back(0);
    }
    return bytes;
}

// Bounds, value, visible, maximum, minimum, definition, reference, title.
inline std::vector<UInt8> ControlTemplate(const Rect& bounds, short definition, short value = 0,
                                          const std::string& title = "", short minimum = 0, short maximum = 1) {
    std::vector<UInt8> bytes;
    AppendRect(bytes, bounds);
    Append16(bytes, value);
    Append16(bytes, 0x0100);
    Append16(bytes, maximum);
    Append16(bytes, minimum);
    Append16(bytes, definition);
    bytes.insert(bytes.end(), 4, 0);
    std::vector<UInt8> pascal = TempResourceFile::Pascal(title);
    bytes.insert(bytes.end(), pascal.begin(), pascal.end());
    return bytes;
}

// Bounds, definition, visible and close box words, reference, item list
// id and title, padded to an even length; no positioning word.
inline std::vector<UInt8> DialogTemplate(const Rect& bounds, short definition, short itemList,
                                         const std::string& title) {
    std::vector<UInt8> bytes;
    AppendRect(bytes, bounds);
    Append16(bytes, definition);
    Append16(bytes, 0);
    Append16(bytes, 0x0100);
    bytes.insert(bytes.end(), 4, 0);
    Append16(bytes, itemList);
    std::vector<UInt8> pascal = TempResourceFile::Pascal(title);
    bytes.insert(bytes.end(), pascal.begin(), pascal.end());
    if (bytes.size() & 1) bytes.push_back(0);
    return bytes;
}

// A count, then the item list id of each tab's panel.
inline std::vector<UInt8> PanelList(std::initializer_list<short> itemLists, std::optional<long> count = {}) {
    std::vector<UInt8> bytes;
    Append16(bytes, count.value_or(long(itemLists.size())));
    for (short id : itemLists)
        Append16(bytes, id);
    return bytes;
}

// The names of the tabs: version, count, then per tab an icon id, the name
// and two reserved long words.
inline std::vector<UInt8> TabNames(const std::vector<std::string>& names) {
    std::vector<UInt8> bytes;
    Append16(bytes, 1);
    Append16(bytes, long(names.size()));
    for (const std::string& name : names) {
        Append16(bytes, 0);
        std::vector<UInt8> pascal = TempResourceFile::Pascal(name);
        bytes.insert(bytes.end(), pascal.begin(), pascal.end());
        bytes.insert(bytes.end(), 8, 0);
    }
    return bytes;
}

// A window to build into, the bundle's resources below a file of the
// test's own, and alerts answered by script.
class DITLTest : public panes::PanesTest {
protected:
    void SetUp() override {
        PanesTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fBundle), noErr);
        fResources = std::make_unique<TempResourceFile>();
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fWindow = Window(400, 300);
    }
    void TearDown() override {
        fRoot.reset();
        fWindow = nullptr;
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        fResources.reset();
        CloseResFile(fBundle);
        PanesTest::TearDown();
    }

    void AddItems(short id, const std::vector<Item>& items) { fResources->AddBytes('DITL', id, ItemList(items)); }

    // The error code the call raised, 0 when it raised none.
    template <class Call> static OSStatus Raised(Call call) {
        try {
            call();
        } catch (const LException& e) {
            return OSStatus(e.GetErrorCode());
        }
        return 0;
    }

    // The rectangle of a pane's frame in the window.
    static Rect InWindow(CPane* pane) {
        LongRect frame;
        pane->GetFrame(&frame);
        Rect r;
        pane->FrameToWindR(&frame, &r);
        return r;
    }

    short fBundle = -1;
    std::unique_ptr<TempResourceFile> fResources;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    CWindow* fWindow = nullptr;
};

} // namespace ditl
