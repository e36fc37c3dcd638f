// The scrap's text as the desktop's clipboard sees it, and back.
#include "carbon/gtk/GtkClipboardBridge.h"
#include "carbon/scrap/Scrap.h"

#include "base/MacErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts text on the scrap from the desktop's side or as scrap flavors, and checks what the other
// side reads, including character encoding and line ends. Both tests work on the one current
// scrap, so they clear it when done.
std::vector<UInt8> Flavor(ScrapFlavorType type) {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    Size size = 0;
    if (GetScrapFlavorSize(scrap, type, &size) != noErr) return {};
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    GetScrapFlavorData(scrap, type, &size, bytes.data());
    return bytes;
}

// ASSERT here leaves only this helper; the calling test carries on with the failure recorded.
void Put(ScrapFlavorType type, const std::vector<UInt8>& bytes, ScrapFlavorFlags flags = kScrapFlavorMaskNone) {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    ASSERT_EQ(PutScrapFlavor(scrap, type, flags, Size(bytes.size()), bytes.data()), noErr);
}

std::vector<UInt8> Units(std::initializer_list<UniChar> units) {
    std::vector<UInt8> bytes(units.size() * sizeof(UniChar));
    // The units are copied in the machine's own byte order, so that is the order expected of
    // 'utxt'.
    std::memcpy(bytes.data(), std::data(units), bytes.size());
    return bytes;
}

TEST(ClipboardBridgeTest, DesktopTextLandsAsUnicodeAndMacRomanWithCarriageReturns) {
    GtkClipboardBridge::PutOnScrap("caf\xC3\xA9\r\nline\n\xE2\x82\xAC");
    EXPECT_EQ(Flavor('utxt'), Units({'c', 'a', 'f', 0xE9, '\r', 'l', 'i', 'n', 'e', '\r', 0x20AC}));
    // Mac Roman's e-acute is 0x8E and its euro sign 0xDB.
    EXPECT_EQ(Flavor('TEXT'), (std::vector<UInt8>{'c', 'a', 'f', 0x8E, '\r', 'l', 'i', 'n', 'e', '\r', 0xDB}));
    // The "\r\n" became a single return on the way in, so it comes back as one "\n".
    EXPECT_EQ(GtkClipboardBridge::ScrapText(), "caf\xC3\xA9\nline\n\xE2\x82\xAC");
    ClearCurrentScrap();
}

TEST(ClipboardBridgeTest, TheDesktopSeesUnicodeFirstThenMacRomanButNeverSenderOnlyText) {
    struct Case {
        const char* what;
        std::vector<UInt8> utxt;
        ScrapFlavorFlags utxtFlags;
        std::vector<UInt8> text;
        std::string seen;
    };
    // Mac Roman 0x8A is a-umlaut, C3 A4 in UTF-8. An empty vector means the flavor is not put at
    // all.
    const Case cases[] = {
        {"unicode wins", Units({'a', 0x3B1}), 0, {'b'}, "a\xCE\xB1"},
        {"Mac Roman alone", {}, 0, {'x', '\r', 0x8A}, "x\n\xC3\xA4"},
        {"sender-only unicode", Units({'a'}), kScrapFlavorMaskSenderOnly, {'b'}, "b"},
        {"no text", {}, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a flavor from the case before would still be there to be read.
        ClearCurrentScrap();
        if (!c.utxt.empty()) Put('utxt', c.utxt, c.utxtFlags);
        if (!c.text.empty()) Put('TEXT', c.text);
        EXPECT_EQ(GtkClipboardBridge::ScrapText(), c.seen);
    }
    ClearCurrentScrap();
}

} // namespace
