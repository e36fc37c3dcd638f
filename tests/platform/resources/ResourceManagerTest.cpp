#include "ResourceTestSupport.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/ResourceForkCodec.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

namespace {

std::string Text(Handle h) {
    return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string("<null>");
}

Handle NewData(const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
}

// A 'STR#' resource body.
std::string StringList(const std::vector<std::string>& items) {
    std::string body{char(items.size() >> 8), char(items.size())};
    for (const std::string& item : items)
        body += char(item.size()) + item;
    return body;
}

std::string PString(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Every test leaves the chain as it found it: the files it opened are closed.
class ResourceManager : public testing::Test {
protected:
    short Open(const std::string& leaf, SInt8 permission = 3) {
        short refNum = -1;
        EXPECT_EQ(OpenResourceFileAtPath(fFolder.Path(leaf).c_str(), permission, &refNum), noErr);
        if (refNum > 0)
            fOpen.push_back(refNum);
        return refNum;
    }
    short Make(const std::string& leaf, std::vector<ResourceItem> items, SInt8 permission = 3) {
        ResourceForkModel model;
        model.items = std::move(items);
        WriteFork(fFolder.Path(leaf), model);
        return Open(leaf, permission);
    }
    void Close(short refNum) {
        CloseResFile(refNum);
        std::erase(fOpen, refNum);
    }
    void TearDown() override {
        for (auto it = fOpen.rbegin(); it != fOpen.rend(); ++it)
            CloseResFile(*it);
    }
    ResourceForkModel OnDisk(const std::string& leaf) {
        std::vector<UInt8> bytes = ReadBytes(fFolder.Path(leaf));
        ResourceForkModel model;
        EXPECT_EQ(ResourceForkCodec::Parse(bytes.data(), bytes.size(), model), noErr);
        return model;
    }

    ScratchFolder fFolder;
    std::vector<short> fOpen;
};

TEST_F(ResourceManager, ChainIsSearchedFromTheCurrentFileDown) {
    short a = Make("a.rsrc", {Item('TEST', 1, "A1"), Item('TEST', 2, "A2")});
    short b = Make("b.rsrc", {Item('TEST', 1, "B1")});
    EXPECT_EQ(CurResFile(), b);

    EXPECT_EQ(Text(GetResource('TEST', 1)), "B1");
    EXPECT_EQ(Text(GetResource('TEST', 2)), "A2");
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource('TEST', 2), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(CountResources('TEST'), 3);
    EXPECT_EQ(Count1Resources('TEST'), 1);
    EXPECT_EQ(Text(GetIndResource('TEST', 3)), "A2");
    EXPECT_EQ(GetIndResource('TEST', 4), nullptr);

    // Files opened after the current one are not searched.
    UseResFile(a);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Text(GetResource('TEST', 1)), "A1");
    EXPECT_EQ(CountResources('TEST'), 2);
    Handle a1 = GetResource('TEST', 1);
    EXPECT_EQ(HomeResFile(a1), a);
    EXPECT_GT(HomeResFile(a1), 1);

    UseResFile(short(9999));
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), a);
}

TEST_F(ResourceManager, ClosingTheCurrentFileMakesTheOneBelowCurrent) {
    short a = Make("a.rsrc", {});
    short b = Make("b.rsrc", {});
    short c = Make("c.rsrc", {});
    UseResFile(b);
    Close(c); // not current: b stays current
    EXPECT_EQ(CurResFile(), b);
    Close(b);
    EXPECT_EQ(CurResFile(), a);
    CloseResFile(b);
    EXPECT_EQ(ResError(), resFNotFound);
}

TEST_F(ResourceManager, SameResourceGivesTheSameHandle) {
    Make("a.rsrc", {Item('TEST', 1, "one")});
    Handle first = GetResource('TEST', 1);
    EXPECT_EQ(GetResource('TEST', 1), first);
    EXPECT_TRUE(HGetState(first) & (1 << kHandleIsResourceBit));
    ReleaseResource(first);
    EXPECT_EQ(ResError(), noErr);
    Handle again = GetResource('TEST', 1);
    EXPECT_EQ(Text(again), "one");
}

TEST_F(ResourceManager, MissingResourcesAndForeignHandles) {
    Make("a.rsrc", {});
    EXPECT_EQ(GetResource('NONE', 5), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    Handle plain = NewHandle(4);
    EXPECT_EQ(HomeResFile(plain), -1);
    EXPECT_EQ(ResError(), resNotFound);
    ReleaseResource(plain);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(plain);
}

TEST_F(ResourceManager, AddedResourcesReopenEqual) {
    ASSERT_EQ(CreateResourceFileAtPath(fFolder.Path("doc.rsrc").c_str()), noErr);
    short doc = Open("doc.rsrc");
    Handle disc = NewData("disc record");
    const unsigned char name[] = "\x05Title";
    AddResource(disc, 'DISC', 1, name);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(disc), doc);
    EXPECT_TRUE(GetResAttrs(disc) & resChanged);
    WriteResource(disc);
    EXPECT_FALSE(GetResAttrs(disc) & resChanged);
    ReleaseResource(disc);
    EXPECT_EQ(ResError(), noErr);
    Handle track = NewData("track");
    AddResource(track, 'TRCK', 3, nullptr);
    SetResAttrs(track, resPurgeable);
    UpdateResFile(doc);
    ASSERT_EQ(ResError(), noErr);

    ResourceForkModel model = OnDisk("doc.rsrc");
    ResourceForkModel expected;
    expected.items = {Item('DISC', 1, "disc record", "Title"), Item('TRCK', 3, "track", "", resPurgeable)};
    EXPECT_EQ(PythonListing(fFolder.Path("doc.rsrc")), ExpectedListing(expected));
    // No temporary file is left beside it.
    EXPECT_EQ(fFolder.Leaves(), std::vector<std::string>{"doc.rsrc"});

    Close(doc);
    Open("doc.rsrc");
    Handle back = Get1NamedResource('DISC', reinterpret_cast<const unsigned char*>("\x05title"));
    EXPECT_EQ(Text(back), "disc record");
    short id = 0;
    ResType type = 0;
    Str255 got;
    GetResInfo(back, &id, &type, got);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(type, ResType('DISC'));
    EXPECT_EQ(PString(got), "Title");
    EXPECT_EQ(GetResourceSizeOnDisk(back), 11);
}

TEST_F(ResourceManager, ChangedDataIsWrittenAtClose) {
    Make("a.rsrc", {Item('TEST', 1, "old")});
    short a = CurResFile();
    Handle h = Get1Resource('TEST', 1);
    SetHandleSize(h, 9);
    std::memcpy(*h, "new bytes", 9);
    ChangedResource(h);
    EXPECT_EQ(GetMaxResourceSize(h), 9);
    EXPECT_EQ(GetResourceSizeOnDisk(h), 3);
    ReleaseResource(h); // a change not yet written is kept
    EXPECT_EQ(ResError(), resAttrErr);
    Close(a);
    EXPECT_EQ(ExpectedListing(OnDisk("a.rsrc")), ExpectedListing({0, {Item('TEST', 1, "new bytes")}}));
}

TEST_F(ResourceManager, InfoRemovalAndUnchangedFiles) {
    Make("a.rsrc", {Item('TEST', 1, "one", "Uno"), Item('TEST', 2, "two")});
    std::vector<UInt8> before = ReadBytes(fFolder.Path("a.rsrc"));
    UpdateResFile(CurResFile()); // nothing changed: nothing written
    EXPECT_EQ(ReadBytes(fFolder.Path("a.rsrc")), before);

    Handle one = Get1Resource('TEST', 1);
    SetResInfo(one, 2, nullptr); // taken
    EXPECT_EQ(ResError(), resAttrErr);
    SetResInfo(one, 7, reinterpret_cast<const unsigned char*>("\x04Sept"));
    EXPECT_EQ(ResError(), noErr);
    Handle two = Get1Resource('TEST', 2);
    RemoveResource(two);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(HGetState(two) & (1 << kHandleIsResourceBit));
    DisposeHandle(two);
    UpdateResFile(CurResFile());
    EXPECT_EQ(ExpectedListing(OnDisk("a.rsrc")), ExpectedListing({0, {Item('TEST', 7, "one", "Sept")}}));
}

TEST_F(ResourceManager, Unique1IDNeverAnswersAnExistingID) {
    std::vector<ResourceItem> items;
    for (SInt16 id = 120; id < 140; ++id)
        items.push_back(Item('alis', id, "x"));
    items.push_back(Item('alis', 142, "x"));
    Make("a.rsrc", items);
    std::set<short> seen;
    for (int i = 0; i < 50; ++i) {
        short id = Unique1ID('alis');
        EXPECT_GE(id, 128);
        EXPECT_EQ(Get1Resource('alis', id), nullptr);
        EXPECT_TRUE(seen.insert(id).second);
        AddResource(NewData("new"), 'alis', id, nullptr);
        ASSERT_EQ(ResError(), noErr);
    }
    Handle taken = NewData("dup");
    AddResource(taken, 'alis', 142, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(taken);
}

TEST_F(ResourceManager, UniqueIDLooksAtTheWholeChain) {
    Make("a.rsrc", {Item('TEST', 128, "a")});
    Make("b.rsrc", {Item('TEST', 129, "b")});
    EXPECT_EQ(Unique1ID('TEST'), 128);
    EXPECT_EQ(UniqueID('TEST'), 130);
}

TEST_F(ResourceManager, StringsAndStringLists) {
    std::string truncated = StringList({"one", "two"});
    truncated[1] = 5; // claims five items, holds two
    Make("s.rsrc", {Item('STR#', 131, StringList({"first", "", "third"})), Item('STR#', 132, truncated),
                    Item('STR ', 301, "\x05Hello")});
    Str255 out;
    struct Expect {
        short list, index;
        const char* text;
    };
    for (const Expect& e : {Expect{131, 1, "first"}, Expect{131, 2, ""}, Expect{131, 3, "third"},
                            Expect{131, 4, ""}, Expect{131, 0, ""}, Expect{131, -1, ""}, Expect{999, 1, ""},
                            Expect{132, 2, "two"}, Expect{132, 3, ""}, Expect{132, 5, ""}}) {
        std::memcpy(out, "\x03xyz", 4);
        GetIndString(out, e.list, e.index);
        EXPECT_EQ(PString(out), e.text) << e.list << "/" << e.index;
    }
    StringHandle hello = GetString(301);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(PString(*hello), "Hello");
    EXPECT_EQ(GetString(302), nullptr);
}

TEST_F(ResourceManager, ResLoadOffGivesEmptyHandlesUntilLoaded) {
    Make("a.rsrc", {Item('TEST', 1, "lazy")});
    SetResLoad(false);
    Handle h = Get1Resource('TEST', 1);
    SetResLoad(true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 0);
    LoadResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Text(h), "lazy");
}

TEST_F(ResourceManager, LockedResourcesLoadAndStayLocked) {
    Make("a.rsrc", {Item('TEST', 1, std::string(1000, 'L'), "", resLocked)});
    Handle h = Get1Resource('TEST', 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 1000);
    EXPECT_TRUE(HGetState(h) & (1 << kHandleLockedBit));
}

TEST_F(ResourceManager, TypesOfTheCurrentFile) {
    Make("a.rsrc", {Item('AAAA', 1, ""), Item('BBBB', 1, ""), Item('AAAA', 2, "")});
    EXPECT_EQ(Count1Types(), 2);
    ResType type = 0;
    Get1IndType(&type, 2);
    EXPECT_EQ(type, ResType('BBBB'));
    Get1IndType(&type, 3);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Text(Get1IndResource('AAAA', 2)), "");
    EXPECT_EQ(ResError(), noErr);
}

TEST_F(ResourceManager, DetachedHandlesBelongToTheCaller) {
    short a = Make("a.rsrc", {Item('EPL ', 128, "points")});
    Handle h = Get1Resource('EPL ', 128);
    DetachResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(h), -1);
    Close(a); // does not dispose of the detached handle
    EXPECT_EQ(Text(h), "points");
    DisposeHandle(h);
}

TEST_F(ResourceManager, ReadOnlyFilesRefuseChanges) {
    Make("a.rsrc", {Item('TEST', 1, "keep")}, 1);
    std::vector<UInt8> before = ReadBytes(fFolder.Path("a.rsrc"));
    Handle data = NewData("new");
    AddResource(data, 'TEST', 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(data);
    Handle h = Get1Resource('TEST', 1);
    ChangedResource(h);
    EXPECT_EQ(ResError(), resAttrErr);
    RemoveResource(h);
    EXPECT_EQ(ResError(), rmvResFailed);
    Close(CurResFile());
    EXPECT_EQ(ReadBytes(fFolder.Path("a.rsrc")), before);
}

TEST_F(ResourceManager, ProtectedResourcesAndReadOnlyMaps) {
    short a = Make("a.rsrc", {Item('TEST', 1, "p", "", resProtected), Item('TEST', 2, "q")});
    Handle p = Get1Resource('TEST', 1);
    RemoveResource(p);
    EXPECT_EQ(ResError(), rmvResFailed);
    SetResInfo(p, 3, nullptr);
    EXPECT_EQ(ResError(), resAttrErr);
    SetResFileAttrs(a, mapReadOnly);
    EXPECT_EQ(GetResFileAttrs(a), mapReadOnly);
    ChangedResource(Get1Resource('TEST', 2));
    EXPECT_EQ(ResError(), resAttrErr);
}

TEST_F(ResourceManager, OpeningFailuresLeaveNoFileOpen) {
    short before = CurResFile();
    WriteBytes(fFolder.Path("empty"), {});
    WriteBytes(fFolder.Path("text"), std::vector<UInt8>(300, 'x'));
    struct Expect {
        const char* leaf;
        OSErr err;
    };
    for (const Expect& e : {Expect{"missing", fnfErr}, Expect{"empty", eofErr}, Expect{"text", mapReadErr}}) {
        short refNum = 77;
        EXPECT_EQ(OpenResourceFileAtPath(fFolder.Path(e.leaf).c_str(), 1, &refNum), e.err) << e.leaf;
        EXPECT_EQ(ResError(), e.err);
        EXPECT_EQ(refNum, -1);
    }
    short refNum = 0;
    EXPECT_EQ(OpenResourceFileAtPath(fFolder.Path("").c_str(), 1, &refNum), notAFileErr);
    EXPECT_EQ(CurResFile(), before);
}

TEST_F(ResourceManager, OpeningAnOpenFileAnswersItsNumber) {
    short a = Make("a.rsrc", {});
    Make("b.rsrc", {});
    short again = -1;
    EXPECT_EQ(OpenResourceFileAtPath(fFolder.Path("./a.rsrc").c_str(), 3, &again), noErr);
    EXPECT_EQ(again, a);
}

TEST_F(ResourceManager, CreatingNeverOverwrites) {
    WriteBytes(fFolder.Path("data"), {1, 2, 3});
    EXPECT_EQ(CreateResourceFileAtPath(fFolder.Path("data").c_str()), dupFNErr);
    EXPECT_EQ(ReadBytes(fFolder.Path("data")), (std::vector<UInt8>{1, 2, 3}));
    WriteBytes(fFolder.Path("empty"), {});
    EXPECT_EQ(CreateResourceFileAtPath(fFolder.Path("empty").c_str()), noErr);
    EXPECT_EQ(ReadBytes(fFolder.Path("empty")).size(), ResourceForkCodec::kEmptyForkSize);
    EXPECT_EQ(CreateResourceFileAtPath(fFolder.Path("empty").c_str()), dupFNErr);
    EXPECT_EQ(CreateResourceFileAtPath(fFolder.Path("no/such/folder/x").c_str()), fnfErr);
}

TEST_F(ResourceManager, AFailedWriteLeavesTheFileAsItWas) {
    Make("a.rsrc", {Item('TEST', 1, "safe")});
    std::vector<UInt8> before = ReadBytes(fFolder.Path("a.rsrc"));
    // Long names beyond the map's signed 16-bit name offsets cannot be written.
    std::string longName(1, char(255));
    longName += std::string(255, 'n');
    for (int id = 0; id < 200; ++id) {
        AddResource(NewData("d"), 'NAME', SInt16(id),
                    reinterpret_cast<const unsigned char*>(longName.data()));
        ASSERT_EQ(ResError(), noErr);
    }
    UpdateResFile(CurResFile());
    EXPECT_EQ(ResError(), addResFailed);
    EXPECT_EQ(ReadBytes(fFolder.Path("a.rsrc")), before);
    EXPECT_EQ(fFolder.Leaves(), std::vector<std::string>{"a.rsrc"});
    // Taking the names away makes it writable again.
    for (int id = 0; id < 200; ++id)
        SetResInfo(Get1Resource('NAME', SInt16(id)), SInt16(id), reinterpret_cast<const unsigned char*>(""));
    UpdateResFile(CurResFile());
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(OnDisk("a.rsrc").items.size(), 201u);
}

TEST_F(ResourceManager, ApplicationFileStaysAtTheBottom) {
    // The application's file stays open for the rest of the run: its types are its own.
    ResourceForkModel app;
    app.items = {Item('APPS', 301, "App"), Item('APPT', 1, "app")};
    WriteFork(fFolder.Path("App.rsrc"), app);
    short doc = Make("doc.rsrc", {Item('APPT', 1, "doc")});
    short appRef = OpenApplicationResFile(fFolder.Path("App.rsrc").c_str());
    ASSERT_GT(appRef, 1);
    EXPECT_EQ(CurResFile(), doc); // the document stays current
    EXPECT_EQ(Text(GetResource('APPT', 1)), "doc");
    EXPECT_EQ(HomeResFile(GetResource('APPS', 301)), appRef);
    CloseResFile(appRef); // stays open
    EXPECT_EQ(ResError(), noErr);
    Close(doc);
    EXPECT_EQ(CurResFile(), appRef);
    EXPECT_EQ(Text(GetResource('APPT', 1)), "app");
    UseResFile(0);
    EXPECT_EQ(CurResFile(), appRef);
    // Writing into the application's file is refused.
    Handle data = NewData("x");
    AddResource(data, 'APPT', 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(data);
}

TEST_F(ResourceManager, WorkersReadStringsWhileFilesComeAndGo) {
    Make("s.rsrc", {Item('STR#', 131, StringList({"alpha", "beta"}))});
    ResourceForkModel other;
    other.items = {Item('TEST', 1, "x")};
    WriteFork(fFolder.Path("o.rsrc"), other);
    std::atomic<int> wrong{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            Str255 text;
            while (!stop.load()) {
                GetIndString(text, 131, 2);
                if (PString(text) != "beta")
                    ++wrong;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        short refNum = -1;
        ASSERT_EQ(OpenResourceFileAtPath(fFolder.Path("o.rsrc").c_str(), 1, &refNum), noErr);
        CloseResFile(refNum);
    }
    stop = true;
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
