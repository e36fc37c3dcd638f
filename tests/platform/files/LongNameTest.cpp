// Items whose names are within two bytes of the longest a file system takes:
// "._name" cannot exist beside them, yet they are made, written, listed and
// renamed like any other; only a resource fork, which would be lost, is
// refused.
#include "FilesTestSupport.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

struct LongName {
    const char* label;
    const char* piece;    // UTF-8, repeated
    std::u16string units; // the piece as UTF-16
    size_t bytes;         // the whole name, padded with "x"

    std::string Posix() const {
        std::string name;
        while (name.size() + std::strlen(piece) <= bytes)
            name += piece;
        return name + std::string(bytes - name.size(), 'x');
    }
    std::vector<UniChar> Units() const {
        std::vector<UniChar> out;
        size_t used = 0;
        for (; used + std::strlen(piece) <= bytes; used += std::strlen(piece))
            out.insert(out.end(), units.begin(), units.end());
        out.insert(out.end(), bytes - used, UniChar('x'));
        return out;
    }
    // Whether "._" still fits in NAME_MAX.
    bool HasRoom() const { return bytes + 2 <= 255; }
};

std::ostream& operator<<(std::ostream& out, const LongName& name) {
    return out << name.label << "/" << name.bytes;
}

std::vector<LongName> Names() {
    const struct {
        const char* label;
        const char* piece;
        std::u16string units;
    } kinds[] = {
        {"ascii", "a", u"a"},
        {"threeByte", "\xE6\x97\xA5", u"\u65E5"},
        {"surrogatePair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
        {"decomposed", "e\xCC\x81", u"e\u0301"},
    };
    std::vector<LongName> names;
    for (const auto& kind : kinds)
        for (size_t bytes : {253u, 254u, 255u})
            names.push_back({kind.label, kind.piece, kind.units, bytes});
    return names;
}

class LongNameTest : public ScratchFolder, public ::testing::WithParamInterface<LongName> {
protected:
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(Path().c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr)
            if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        if (dir) closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The names a File Manager listing of the folder gives, as UTF-16.
    std::vector<std::u16string> Listing() const {
        FSRef folder = Ref();
        FSIterator iterator;
        EXPECT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &iterator), noErr);
        std::vector<std::u16string> names;
        for (;;) {
            ItemCount count = 0;
            HFSUniStr255 name[4];
            OSErr err = FSGetCatalogInfoBulk(iterator, 4, &count, nullptr, kFSCatInfoNone, nullptr, nullptr,
                                             nullptr, name);
            for (ItemCount i = 0; i < count; ++i)
                names.emplace_back(reinterpret_cast<const char16_t*>(name[i].unicode), name[i].length);
            if (err) {
                EXPECT_EQ(err, errFSNoMoreItems);
                break;
            }
        }
        FSCloseIterator(iterator);
        return names;
    }

    static OSErr WriteFork(const FSRef& ref, bool resource, const std::string& bytes) {
        HFSUniStr255 name{0, {}};
        if (resource) FSGetResourceForkName(&name);
        FSIORefNum fork = 0;
        if (OSErr err = FSOpenFork(&ref, name.length, name.unicode, fsRdWrPerm, &fork)) return err;
        ByteCount actual = 0;
        OSErr err = FSWriteFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &actual);
        FSCloseFork(fork);
        return err;
    }

    static FSCatalogInfo Info(const FSRef& ref) {
        FSCatalogInfo info{};
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes, &info, nullptr, nullptr,
                                   nullptr),
                  noErr);
        return info;
    }

    static OSType TypeOf(const FSRef& ref) {
        FSCatalogInfo info = Info(ref);
        FileInfo finder;
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        return finder.fileType;
    }

    static FSCatalogInfo Typed() {
        FSCatalogInfo info{};
        FileInfo finder{'TEXT', 'ttxt', 0, {0, 0}, 0};
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        return info;
    }

    FSRef Rename(const std::string& from, OSErr expected) {
        FSRef ref = Ref(from);
        std::vector<UniChar> units = GetParam().Units();
        EXPECT_EQ(FSRenameUnicode(&ref, units.size(), units.data(), 0, nullptr), expected);
        return ref;
    }
};

TEST_P(LongNameTest, AFileIsMadeWrittenAndListedAndOnlyItsResourceForkIsRefused) {
    const LongName& name = GetParam();
    std::vector<UniChar> units = name.Units();
    FSRef folder = Ref(), file;
    FSCatalogInfo typed = Typed();
    ASSERT_EQ(FSCreateFileUnicode(&folder, units.size(), units.data(), kFSCatInfoFinderInfo, &typed, &file,
                                  nullptr),
              noErr);
    ASSERT_EQ(WriteFork(file, false, "payload"), noErr);
    EXPECT_EQ(ReadFile(name.Posix()), "payload");
    EXPECT_EQ(TypeOf(file), name.HasRoom() ? OSType('TEXT') : OSType(0)) << "info without room is not kept";

    EXPECT_EQ(WriteFork(file, true, "rsrc"), name.HasRoom() ? noErr : errFSNameTooLong);
    EXPECT_EQ(Info(file).rsrcLogicalSize, name.HasRoom() ? 4u : 0u);
    HFSUniStr255 resource;
    FSGetResourceForkName(&resource);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&file, resource.length, resource.unicode, fsRdWrPerm, &fork), noErr);
    EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 0), noErr) << "an empty fork loses nothing";
    EXPECT_EQ(FSCloseFork(fork), noErr);

    std::vector<std::string> entries{name.Posix()};
    if (name.HasRoom()) entries.insert(entries.begin(), "._" + name.Posix());
    EXPECT_EQ(Entries(), entries) << "a partner only where it fits, and no temporary file left";
    EXPECT_EQ(Listing(), std::vector<std::u16string>{std::u16string(units.begin(), units.end())});
    FSRef found;
    EXPECT_EQ(FSMakeFSRefUnicode(&folder, units.size(), units.data(), 0, &found), noErr);
    EXPECT_EQ(FSCompareFSRefs(&found, &file), noErr);
}

TEST_P(LongNameTest, ARenameThatWouldLoseAResourceForkIsRefusedAndFinderInfoAloneStaysBehind) {
    const LongName& name = GetParam();
    WriteFile("forked", "one");
    ASSERT_EQ(WriteFork(Ref("forked"), true, "rsrc"), noErr);
    FSRef forked = Rename("forked", name.HasRoom() ? noErr : errFSNameTooLong);
    EXPECT_EQ(Info(forked).rsrcLogicalSize, 4u) << "the fork stays with its file, renamed or not";
    EXPECT_EQ(Exists("forked"), !name.HasRoom());

    FSRef folder = Ref(), typedRef;
    FSCatalogInfo typed = Typed();
    std::vector<UniChar> shortName = Units("typed");
    ASSERT_EQ(FSCreateFileUnicode(&folder, shortName.size(), shortName.data(), kFSCatInfoFinderInfo, &typed,
                                  &typedRef, nullptr),
              noErr);
    ASSERT_TRUE(Exists("._typed"));
    if (name.HasRoom()) {
        FSRef other = Ref(name.Posix());
        ASSERT_EQ(FSDeleteObject(&other), noErr);
    }
    Rename("typed", noErr);
    EXPECT_FALSE(Exists("._typed")) << "no partner is left without its item";
    EXPECT_EQ(TypeOf(typedRef), name.HasRoom() ? OSType('TEXT') : OSType(0));
}

TEST_P(LongNameTest, AnExchangeThatWouldLoseAResourceForkChangesNothing) {
    const LongName& name = GetParam();
    WriteFile(name.Posix(), "old");
    WriteFile("new", "new");
    FSRef target = Ref(name.Posix()), replacement = Ref("new");
    ASSERT_EQ(WriteFork(replacement, true, "rsrc"), noErr);
    EXPECT_EQ(FSExchangeObjects(&replacement, &target), name.HasRoom() ? noErr : errFSNameTooLong);
    EXPECT_EQ(ReadFile(name.Posix()), name.HasRoom() ? "new" : "old");
    EXPECT_EQ(Info(target).rsrcLogicalSize, name.HasRoom() ? 4u : 0u);
    EXPECT_EQ(Info(replacement).rsrcLogicalSize, name.HasRoom() ? 0u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Names, LongNameTest, ::testing::ValuesIn(Names()),
                         [](const ::testing::TestParamInfo<LongName>& info) {
                             return std::string(info.param.label) + std::to_string(info.param.bytes);
                         });

} // namespace
