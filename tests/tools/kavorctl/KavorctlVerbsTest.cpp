// kavorctl's verbs: the words they take from the program's dictionary and
// the events they make of a command line.
#include "KavorctlVerbs.h"
#include "KavorctlDictionary.h"

#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class KavorctlVerbsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AEResetManagerForTesting();
        std::string error;
        ASSERT_TRUE(fDictionary.ReadFromBundle(error)) << error;
        AEInitializeDesc(&fEvent);
    }
    void TearDown() override {
        AEDisposeDesc(&fEvent);
        AEResetManagerForTesting();
    }

    bool Make(const std::vector<std::string>& words, std::string* why = nullptr) {
        AEDisposeDesc(&fEvent);
        std::string error;
        bool made = KavorctlVerbs(fDictionary).MakeEvent(words, &fEvent, error);
        if (why) *why = error;
        return made;
    }
    FourCharCode Attribute(AEKeyword key) {
        FourCharCode value = 0;
        DescType type;
        Size size;
        EXPECT_EQ(AEGetAttributePtr(&fEvent, key, typeType, &type, &value, sizeof value, &size), noErr);
        return value;
    }
    // A parameter's type and bytes; "" and 0 when it is missing.
    std::string Param(AEKeyword key, DescType* type = nullptr) {
        AEDesc value;
        if (AEGetParamDesc(&fEvent, key, typeWildCard, &value) != noErr) return "";
        if (type) *type = value.descriptorType;
        std::string bytes(size_t(AEGetDescDataSize(&value)), '\0');
        AEGetDescData(&value, bytes.data(), Size(bytes.size()));
        AEDisposeDesc(&value);
        return bytes;
    }
    long Count(AEKeyword key) {
        AEDesc list;
        long count = -1;
        if (AEGetParamDesc(&fEvent, key, typeAEList, &list) != noErr) return -1;
        AECountItems(&list, &count);
        AEDisposeDesc(&list);
        return count;
    }
    static std::string Code(FourCharCode code) {
        char text[4];
        std::memcpy(text, &code, 4);
        return std::string(text, 4);
    }

    KavorctlDictionary fDictionary;
    AppleEvent fEvent;
};

} // namespace

TEST_F(KavorctlVerbsTest, TheDictionaryGivesTheKindsAndPropertiesTheirWords) {
    struct Kind {
        const char* word;
        FourCharCode code;
    };
    for (Kind kind : {Kind{"files-and-folders", 'dMFF'}, Kind{"iso9660", 'dI96'}, Kind{"hybrid", 'dMIH'},
                      Kind{"audio", 'dCDA'}, Kind{"dvd-udf", 'dUDF'}, Kind{"disc-copy", 'dCPY'}}) {
        const KavorctlDictionary::Term* term =
            fDictionary.FindEnumerator(KavorctlDictionary::kDiscKinds, kind.word);
        ASSERT_NE(term, nullptr) << kind.word;
        EXPECT_EQ(term->code, kind.code) << kind.word;
    }
    struct Prop {
        const char* word;
        FourCharCode code, owner;
        bool settable;
    };
    for (Prop prop : {Prop{"busy", 'Busy', 'capp', false}, Prop{"server-mode", 'srvM', 'capp', true},
                      Prop{"name", 'pnam', 'Disc', true}, Prop{"status-code", 'sCod', 'Disc', false},
                      Prop{"iso-naming", 'isoN', 'Disc', true}}) {
        const KavorctlDictionary::Property* property = fDictionary.FindProperty(prop.word);
        ASSERT_NE(property, nullptr) << prop.word;
        EXPECT_EQ(property->code, prop.code) << prop.word;
        EXPECT_EQ(property->owner, prop.owner) << prop.word;
        EXPECT_EQ(property->settable, prop.settable) << prop.word;
    }
    EXPECT_EQ(fDictionary.WordOf('iSoN', 'isN4'), "joliet");
    std::string terms = fDictionary.TermsText();
    EXPECT_NE(terms.find("files-and-folders"), std::string::npos);
    EXPECT_NE(terms.find("status-code"), std::string::npos);
}

// Every shortened copy of the dictionary is refused; none is read past its
// end.
TEST_F(KavorctlVerbsTest, AShortenedDictionaryIsRefused) {
    std::vector<UInt8> whole;
    std::string error;
    ASSERT_TRUE(KavorctlDictionary::BundleDictionaryBytes(whole, error)) << error;
    for (size_t length = 0; length < whole.size(); ++length) {
        KavorctlDictionary dictionary;
        ASSERT_FALSE(dictionary.Read(std::vector<UInt8>(whole.begin(), whole.begin() + long(length)), error))
            << length;
    }
    KavorctlDictionary empty;
    EXPECT_TRUE(empty.Read({1, 0, 0, 0, 0, 0, 0, 0}, error)) << error;
    EXPECT_EQ(empty.FindProperty("busy"), nullptr);
}

TEST_F(KavorctlVerbsTest, EachVerbMakesItsEvent) {
    std::string here = std::filesystem::current_path().string();
    struct Case {
        std::vector<std::string> words;
        AEEventClass eventClass;
        AEEventID eventID;
    };
    const Case cases[] = {
        {{"make", "files-and-folders"}, 'core', 'crel'},
        {{"add", "--title", "HOLIDAY", "a", "b"}, 'ZAv3', 'addD'},
        {{"write"}, 'ZAv3', 'wrIt'},
        {{"save-image", "out.iso"}, 'core', 'save'},
        {{"get", "busy"}, 'core', 'getd'},
        {{"set", "iso-naming", "joliet"}, 'core', 'setd'},
        {{"eject"}, 'ZAv3', 'Ejct'},
        {{"tray"}, 'ZAv3', 'Tray'},
        {{"request-blank"}, 'ZAv3', 'RDsc'},
        {{"end-session"}, 'ZAv3', 'EndB'},
        {{"test-encoding"}, 'ZAv3', 'TEnc'},
        {{"mount", "a.dmg"}, 'ZAv3', 'mntI'},
        {{"compare", "a", "b"}, 'ZAv3', 'CmpF'},
        {{"convert", "a.mov", "--to", "dvd", "b.mpg"}, 'ZAv3', 'Cnvt'},
        {{"open", "a.kvr"}, 'aevt', 'odoc'},
        {{"quit", "--saving", "no"}, 'aevt', 'quit'},
        {{"tattoo", "--label", "Cover"}, 'ZAv3', 'Tatt'},
        {{"tattoo", "picture.png"}, 'ZAv3', 'Tatt'},
        {{"labels"}, 'ZAv3', 'Labl'},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Make(c.words)) << c.words[0];
        EXPECT_EQ(Code(Attribute(keyEventClassAttr)), Code(c.eventClass)) << c.words[0];
        EXPECT_EQ(Code(Attribute(keyEventIDAttr)), Code(c.eventID)) << c.words[0];
    }
    ASSERT_TRUE(Make({"make", "files-and-folders"}));
    EXPECT_EQ(Param(keyAEObjectClass), Code('dMFF'));
    ASSERT_TRUE(Make({"add", "--title", "HOLIDAY", "a", "/tmp/b"}));
    EXPECT_EQ(Count(keyAEFile), 2);
    DescType type = 0;
    EXPECT_EQ(Param('KvIt', &type), std::string(reinterpret_cast<const char*>(u"HOLIDAY"), 14));
    EXPECT_EQ(type, typeUnicodeText);
    ASSERT_TRUE(Make({"save-image", "out.iso"}));
    EXPECT_EQ(Param('dImg', &type), "file://" + here + "/out.iso");
    EXPECT_EQ(type, typeFileURL);
    ASSERT_TRUE(Make({"set", "iso-naming", "joliet"}));
    EXPECT_EQ(Param(keyAEData, &type), Code('isN4'));
    EXPECT_EQ(type, typeEnumerated);
    ASSERT_TRUE(Make({"set", "server-mode", "true"}));
    EXPECT_EQ(Param(keyAEData, &type), std::string(1, '\1'));
    ASSERT_TRUE(Make({"convert", "--pal", "--to", "svcd", "in.mov", "out.mpg"}));
    EXPECT_EQ(Param(keyDirectObject, &type), "file://" + here + "/in.mov");
    EXPECT_EQ(Param('CnOu'), "file://" + here + "/out.mpg");
    EXPECT_EQ(Param('CnTo', &type), std::string(reinterpret_cast<const char*>(u"svcd"), 8));
    EXPECT_EQ(type, typeUnicodeText);
    EXPECT_EQ(Param('CnPL'), std::string(1, '\1'));
    ASSERT_TRUE(Make({"convert", "in.mov", "--to", "dv", "out.dv"}));
    EXPECT_EQ(Param('CnTo'), std::string(reinterpret_cast<const char*>(u"dv"), 4));
    EXPECT_EQ(Param('CnPL'), "");
    ASSERT_TRUE(Make({"quit", "--saving", "ask"}));
    EXPECT_EQ(Param(keyAESaveOptions), Code('ask '));
    ASSERT_TRUE(Make({"quit"}));
    EXPECT_EQ(Param(keyAESaveOptions), Code('no  '));
    ASSERT_TRUE(Make({"tattoo", "--invert", "--folder", "labels", "--label", "Cover"}));
    EXPECT_EQ(Param('Labn', &type), std::string(reinterpret_cast<const char*>(u"Cover"), 10));
    EXPECT_EQ(Param('Lfol', &type), "file://" + here + "/labels");
    EXPECT_EQ(Param('Linv'), std::string(1, '\1'));
    EXPECT_EQ(Param(keyDirectObject), "");
    ASSERT_TRUE(Make({"tattoo", "picture.png"}));
    EXPECT_EQ(Param(keyDirectObject, &type), "file://" + here + "/picture.png");
    EXPECT_EQ(Param('Labn'), "");
}

TEST_F(KavorctlVerbsTest, TheWriteFlagsBecomeItsParameters) {
    ASSERT_TRUE(Make({"write"}));
    for (AEKeyword key : {'Asyn', 'wrAs', 'Veri', 'ejWd', 'Quit'})
        EXPECT_EQ(Param(key), "") << Code(key);
    ASSERT_TRUE(Make({"write", "--async", "--session", "--no-verify", "--no-eject", "--quit"}));
    EXPECT_EQ(Param('Asyn'), std::string(1, '\1'));
    EXPECT_EQ(Param('wrAs'), Code('WAse'));
    EXPECT_EQ(Param('Veri'), std::string(1, '\0'));
    EXPECT_EQ(Param('ejWd'), std::string(1, '\0'));
    EXPECT_EQ(Param('Quit'), std::string(1, '\1'));
}

TEST_F(KavorctlVerbsTest, UnreadableCommandLinesSayWhy) {
    const std::vector<std::vector<std::string>> cases = {
        {"make"},
        {"make", "nonsense"},
        {"make", "audio", "extra"},
        {"add"},
        {"add", "--title"},
        {"add", "--colour", "red", "a"},
        {"write", "now"},
        {"write", "--fast"},
        {"save-image"},
        {"get", "nothing"},
        {"set", "busy", "true"},
        {"set", "iso-naming", "nonsense"},
        {"set", "server-mode", "maybe"},
        {"set", "name"},
        {"quit", "--saving", "maybe"},
        {"eject", "now"},
        {"open"},
        {"compare", "a"},
        {"convert", "a.mov", "b.mpg"},
        {"convert", "a.mov", "--to", "laserdisc", "b.mpg"},
        {"convert", "a.mov", "--to", "vcd"},
        {"convert", "--to"},
        {"tattoo"},
        {"tattoo", "--label", "Cover", "picture.png"},
        {"tattoo", "a.png", "b.png"},
        {"tattoo", "--label"},
        {"labels", "extra"},
        {"labels", "--invert"},
        {"frobnicate"},
    };
    for (const auto& words : cases) {
        std::string why;
        EXPECT_FALSE(Make(words, &why)) << words[0];
        EXPECT_FALSE(why.empty()) << words[0];
    }
}
