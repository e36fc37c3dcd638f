// kavorctl's command-line values and what it prints of a reply.
#include "KavorctlProgress.h"
#include "KavorctlReply.h"
#include "KavorctlValue.h"

#include "appleevents/AppleEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class Kavorctl : public ::testing::Test {
protected:
    void SetUp() override { AEResetManagerForTesting(); }
    void TearDown() override { AEResetManagerForTesting(); }
};

std::string Bytes(const AEDesc& desc) {
    std::string out(size_t(AEGetDescDataSize(&desc)), '\0');
    AEGetDescData(&desc, out.data(), Size(out.size()));
    return out;
}

std::string Native(const void* value, size_t size) { return std::string(static_cast<const char*>(value), size); }

} // namespace

TEST_F(Kavorctl, ParametersAreTypedByTheirPrefix) {
    OSType no = 'no  ', pcls = 'pcls';
    SInt32 minus = -42;
    std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* word;
        AEKeyword key;
        DescType type;
        std::string data;
    };
    const Case cases[] = {
        {"savo=enum:no", 'savo', typeEnumerated, Native(&no, 4)},
        {"----=type:pcls", '----', typeType, Native(&pcls, 4)},
        {"kocl=long:-42", 'kocl', typeSInt32, Native(&minus, 4)},
        {"Asyn=bool:yes", 'Asyn', typeBoolean, std::string(1, '\1')},
        {"Quit=bool:false", 'Quit', typeBoolean, std::string(1, '\0')},
        {"kfil=furl:a b.iso", 'kfil', typeFileURL, "file://" + here + "/a%20b.iso"},
        {"----=furl:/tmp/x", '----', typeFileURL, "file:///tmp/x"},
        {"pnam=text:", 'pnam', typeUnicodeText, ""},
        {"a=text:x=y:z", 'a   ', typeUnicodeText, Native(u"x=y:z", 10)},
    };
    for (const Case& c : cases) {
        AEKeyword key = 0;
        AEDesc value;
        std::string error;
        ASSERT_TRUE(KavorctlValue::ParseParameter(c.word, key, &value, error)) << c.word << ": " << error;
        EXPECT_EQ(key, c.key) << c.word;
        EXPECT_EQ(value.descriptorType, c.type) << c.word;
        EXPECT_EQ(Bytes(value), c.data) << c.word;
        AEDisposeDesc(&value);
    }
}

TEST_F(Kavorctl, UnreadableParametersSayWhy) {
    for (const char* word : {"savo", "savo=no", "toolong=enum:no", "=enum:no", "savo=enum:", "savo=enum:nonono",
                             "n=long:12x", "n=long:4294967296", "n=long:", "b=bool:maybe", "f=furl:", "x=real:1.5"}) {
        AEKeyword key = 0;
        AEDesc value;
        AEInitializeDesc(&value);
        std::string error;
        EXPECT_FALSE(KavorctlValue::ParseParameter(word, key, &value, error)) << word;
        EXPECT_FALSE(error.empty()) << word;
        AEDisposeDesc(&value);
    }
}

TEST_F(Kavorctl, TheDirectObjectPrintsAsText) {
    OSType capp = 'capp';
    SInt32 seven = 7;
    AEDesc list, record, item;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    AEPutPtr(&list, 0, typeType, &capp, 4);
    AEPutPtr(&list, 0, typeSInt32, &seven, 4);
    AEPutPtr(&list, 0, typeUTF8Text, "disc", 4);
    EXPECT_EQ(KavorctlReply::AsText(list), "capp\n7\ndisc");
    ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
    AEPutKeyPtr(&record, 'pnam', typeUTF8Text, "Kavor", 5);
    AEPutKeyDesc(&record, 'elem', &list);
    EXPECT_EQ(KavorctlReply::AsText(record), "pnam: Kavor\nelem: {capp, 7, disc}");
    ASSERT_EQ(AECreateDesc(typeFileURL, "file:///tmp/a", 13, &item), noErr);
    EXPECT_EQ(KavorctlReply::AsText(item), "file:///tmp/a");
    AEDisposeDesc(&item);
    AEInitializeDesc(&item);
    EXPECT_EQ(KavorctlReply::AsText(item), "");
    AEDisposeDesc(&record);
    AEDisposeDesc(&list);
}

TEST_F(Kavorctl, AReplysErrorIsItsNumberAndText) {
    AppleEvent reply;
    AEAddressDesc nowhere;
    AEInitializeDesc(&nowhere);
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEAnswer, &nowhere, 1, 0, &reply), noErr);
    std::string text;
    EXPECT_EQ(KavorctlReply::ErrorNumber(reply, text), 0);
    SInt32 errn = -1728;
    AEPutParamPtr(&reply, keyErrorNumber, typeSInt32, &errn, sizeof errn);
    AEPutParamPtr(&reply, keyErrorString, typeUTF8Text, "no such disc", 12);
    EXPECT_EQ(KavorctlReply::ErrorNumber(reply, text), -1728);
    EXPECT_EQ(text, "no such disc");
    AEDisposeDesc(&reply);
}

TEST_F(Kavorctl, TheQuestionsAnsweredPrintOneALine) {
    AppleEvent reply;
    AEAddressDesc nowhere;
    AEInitializeDesc(&nowhere);
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEAnswer, &nowhere, 1, 0, &reply), noErr);
    EXPECT_TRUE(KavorctlReply::QuestionsAnswered(reply).empty());
    const std::string lines = "Write it all the same? -> Write\nWhich sector size? -> 2048";
    AEPutParamPtr(&reply, 'KvQA', typeUTF8Text, lines.data(), Size(lines.size()));
    EXPECT_EQ(KavorctlReply::QuestionsAnswered(reply),
              (std::vector<std::string>{"Write it all the same? -> Write", "Which sector size? -> 2048"}));
    AEDisposeDesc(&reply);
}

// The bar follows the percentage in the status text; a text without one
// (before the work starts) shows alone; the line stays short of the
// terminal's last column, never cuts a character in two, and shows no
// control character.
TEST_F(Kavorctl, TheProgressLineIsABarBesideTheStatus) {
    struct Case {
        const char* status;
        size_t width;
        const char* line;
    } const kCases[] = {
        {"Writing d…: 50%, 1:05 left", 80, "[############------------] Writing d…: 50%, 1:05 left"},
        {"Preparing…: 0%", 80, "[------------------------] Preparing…: 0%"},
        {"Writing: 100%", 80, "[########################] Writing: 100%"},
        {"The last write succeeded.", 80, "The last write succeeded."},
        {"Writing d…: 50%", 37, "[############------------] Writing d"},
        {"Writing d…: 50%", 38, "[############------------] Writing d…"},
        {"a\nb\x1b[2J", 80, "a b [2J"},
    };
    for (const Case& c : kCases) EXPECT_EQ(KavorctlProgress::Line(c.status, c.width), c.line) << c.status;
}
