/*
 * Saves documents through CKavorSaver and reads them back, covering the data fork, the
 * configuration records, CD text and file references, along with the byte layout of the disc
 * record. Most tests follow one path: a saver in its own scope writes and calls ExchangeFiles,
 * then the finished document is opened as a CResFile and a second CKavorSaver reads from it.
 * Without ExchangeFiles the target keeps its former state, which the failed save relies on. The
 * reader is handed a plain pointer to the file, so the file is declared first and stays alive
 * longer.
 */
#include "DiscTestSupport.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/core/LException.h"
#include "tests/support/FailureCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// callers compare against content known to be there.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a directory of its own, removed with all it contains afterwards, so documents of
// the same name do not meet.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kavor-disc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
    }
    void TearDown() override { fs::remove_all(fDir); }

    fs::path Doc(const char* name = "Disc.kavor") { return fDir / name; }
    TFSSpec Spec(const fs::path& path) { return TFSSpec(path.c_str()); }

    // Alias resolving is switched off before the file is specified, so the path itself is what
    // gets opened. The caller owns the file and keeps it while a saver reads from it.
    std::unique_ptr<CResFile> OpenDocument(const fs::path& path) {
        auto file = std::make_unique<CResFile>();
        file->SetResolveAlias(false);
        file->Specify(Spec(path));
        file->Open(1);
        return file;
    }
    // Copies the bytes out before the resource is released, since the handle may not be used after
    // that. The handle is dereferenced at once, so ask only for resources that exist.
    std::string Resource(CKavorSaver& reader, ResType type, short id) {
        Handle h = reader.GetConfigurationResource(type, id, true);
        std::string bytes(*h, size_t(GetHandleSize(h)));
        ReleaseResource(h);
        return bytes;
    }

    fs::path fDir;
};

TEST_F(DocumentTest, DataForkThroughTheBuffers) {
    // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats; a
    // shift by anything but a multiple of 256 would show.
    std::vector<char> data(25000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + 3);
    {
        CKavorSaver saver(Spec(Doc()));
        saver.AllocateDataFork(25000);
        // Pieces of 7 bytes do not divide 25000: 3571 of them make 24997, and the last call writes
        // the remaining 3.
        for (size_t at = 0; at < data.size(); at += 7)
            saver.WriteToDataFork(&data[at], long(std::min<size_t>(7, data.size() - at)));
        saver.ExchangeFiles();
    }
    EXPECT_EQ(fs::file_size(Doc()), 25000u);
    auto file = OpenDocument(Doc());
    CKavorSaver reader(file.get(), false);
    EXPECT_FALSE(reader.DataForkIsEmpty());
    // Read back in steps of 1000, so the borders of the reads differ from those of the writes. The
    // 25 reads end exactly at the end of the fork.
    std::vector<char> back(25000);
    for (size_t at = 0; at < back.size(); at += 1000)
        reader.ReadFromDataFork(&back[at], 1000);
    EXPECT_EQ(back, data);
    char one;
    // The fork is used up by now, so a single further byte has to fail instead of returning
    // something.
    EXPECT_EQ(CodeOf([&] { reader.ReadFromDataFork(&one, 1); }), -39);
}

TEST_F(DocumentTest, ConfigurationIdsAndSizes) {
    {
        CKavorSaver saver(Spec(Doc()));
        const char record[] = "abcdef";
        // An id other than 0 is used as given and returned. With 0 the saver picks one itself,
        // which must be neither 0 nor one already handed out for that type.
        EXPECT_EQ(saver.SaveConfiguration('DISC', 1, record, 6), 1);
        short a = saver.SaveConfiguration('TRCK', 0, record, 6);
        short b = saver.SaveConfiguration('TRCK', 0, record, 6);
        EXPECT_NE(a, b);
        EXPECT_NE(a, 0);
        saver.ExchangeFiles();
    }
    auto file = OpenDocument(Doc());
    CKavorSaver reader(file.get(), false);
    char longer[10];
    // Asking for more than was stored fills the rest with zeros: 6 bytes of text, then 4 zeros.
    // The comparison gives its length explicitly, because a plain literal would end at the first
    // zero.
    reader.GetConfiguration('DISC', 1, longer, 10);
    EXPECT_EQ(std::string(longer, 10), std::string("abcdef\0\0\0\0", 10));
    // Filled with x so that the fourth byte shows whether a request for 3 bytes writes past its
    // room.
    char shorter[4] = {'x', 'x', 'x', 'x'};
    reader.GetConfiguration('DISC', 1, shorter, 3);
    EXPECT_EQ(std::string(shorter, 4), "abcx");
    EXPECT_EQ(reader.GetConfigurationSize('DISC', 1), 6);
    // With false as the last argument a missing record gives null, while GetConfiguration reports
    // the same absence by throwing.
    EXPECT_EQ(reader.GetConfigurationResource('DISC', 9, false), nullptr);
    EXPECT_EQ(CodeOf([&] { reader.GetConfiguration('DISC', 9, longer, 10); }), -192);
}

TEST_F(DocumentTest, FailedSaveLeavesTheDocumentAsItWas) {
    {
        CKavorSaver saver(Spec(Doc()));
        saver.SaveConfiguration('DISC', 1, "first", 5);
        saver.AllocateDataFork(5);
        saver.WriteToDataFork("hello", 5);
        saver.ExchangeFiles();
    }
    std::string data = ReadAll(Doc());
    // The resource fork is kept in the companion file with the "._" prefix, so both files have to
    // be compared to know that the document is untouched.
    std::string resources = ReadAll(fDir / "._Disc.kavor");
    ASSERT_EQ(data, "hello");
    try {
        // The throw unwinds the saver before ExchangeFiles is reached. The new data has the same
        // length as the old, so the contents must be compared and not just the size.
        CKavorSaver saver(Spec(Doc()));
        saver.SaveConfiguration('DISC', 1, "second", 6);
        saver.AllocateDataFork(5);
        saver.WriteToDataFork("HELLO", 5);
        LException::Throw(-34);
    } catch (const LException&) {
    }
    EXPECT_EQ(ReadAll(Doc()), data);
    EXPECT_EQ(ReadAll(fDir / "._Disc.kavor"), resources);

    // A first save that fails leaves nothing behind.
    try {
        CKavorSaver saver(Spec(Doc("New.kavor")));
        saver.SaveConfiguration('DISC', 1, "x", 1);
        LException::Throw(-34);
    } catch (const LException&) {
    }
    EXPECT_FALSE(fs::exists(Doc("New.kavor")));
}

// Fixes the stored offsets, which existing documents depend on. After 12 bytes of header come the
// track types, 2 bytes each. Index 98 lies at 12 + 2 * 98 = 208, so the data types start at 210
// and their last entry lies at 406.
TEST(DiscRecord, LayoutIsBigEndian) {
    tDiscConfig config;
    config.Clear();
    config.version = 1;
    config.discType = 6;
    config.numTracks = 2;
    config.discSubtype = 8;
    config.numAudioTracks = 1;
    config.trackTypes[0] = 1;
    config.trackTypes[98] = 4;
    config.trackDataTypes[0] = 9;
    config.trackDataTypes[98] = 18;
    UInt8 out[tDiscConfig::kSize];
    config.Write(out);
    EXPECT_EQ(tDiscConfig::kSize, 448);
    EXPECT_EQ(ReadBE32(out + 0), 1u);
    EXPECT_EQ(ReadBE16(out + 4), 6);
    EXPECT_EQ(ReadBE16(out + 6), 2);
    EXPECT_EQ(ReadBE16(out + 8), 8);
    EXPECT_EQ(ReadBE16(out + 10), 1);
    EXPECT_EQ(ReadBE16(out + 12), 1);
    EXPECT_EQ(ReadBE16(out + 12 + 196), 4);
    EXPECT_EQ(ReadBE16(out + 210), 9);
    EXPECT_EQ(ReadBE16(out + 210 + 196), 18);
    // The tables end at 408; the 40 bytes up to the size of 448 have to be written as zeros.
    for (int i = 408; i < 448; ++i)
        EXPECT_EQ(out[i], 0);
    tDiscConfig back;
    back.Read(out);
    EXPECT_EQ(back.trackDataTypes[98], 18);
    EXPECT_EQ(back.discSubtype, 8);
}

TEST_F(DocumentTest, DiscSavedAndReopenedKeepsItsRecords) {
    TestDisc disc(6);
    disc.SetDiscName(TCFString("Summer"));
    // Number 0 addresses the disc itself and 1 selects the second text field, the one stored in
    // the list 'Uni#' 2.
    disc.SetCDTextInfo(0, 1, TCFString("Band"));
    {
        CKavorSaver saver(Spec(Doc()));
        disc.Save(saver);
        saver.ExchangeFiles();
    }
    // Saving clears the changed flag that the edits above would otherwise leave set.
    EXPECT_FALSE(disc.WasChanged(false));
    auto file = OpenDocument(Doc());
    // The tests pass true for a reader from which a disc is then opened, as Open goes by the disc
    // record.
    CKavorSaver reader(file.get(), true);
    EXPECT_EQ(reader.GetDiscRecord().version, 1);
    EXPECT_EQ(reader.GetDiscRecord().discType, 6);
    EXPECT_EQ(reader.GetConfigurationSize('DISC', 1), 448);
    EXPECT_EQ(reader.GetConfigurationSize('TITL', 2), 512);
    TestDisc reopened(6);
    reopened.Open(reader);
    EXPECT_EQ(reopened.GetDiscName(), TCFString("Summer"));
    EXPECT_EQ(reopened.GetCDTextInfo(0, 1), TCFString("Band"));
    // Filling in the name and texts while opening must not count as an edit by the user.
    EXPECT_FALSE(reopened.WasChanged(false));
    {
        CKavorSaver saver(Spec(Doc("Again.kavor")));
        reopened.Save(saver);
        saver.ExchangeFiles();
    }
    auto again = OpenDocument(Doc("Again.kavor"));
    CKavorSaver second(again.get(), true);
    // The reopened disc is saved a second time and both documents are compared byte by byte, so
    // anything lost or altered on reading shows up in the second one.
    struct Record {
        ResType type;
        short id;
    } records[] = {{'DISC', 1}, {'TITL', 2}, {'Uni#', 1}, {'Uni#', 2}};
    for (auto r : records)
        EXPECT_EQ(Resource(reader, r.type, r.id), Resource(second, r.type, r.id)) << r.id;
}

// A list is a 2-byte count, then for each entry a 2-byte length in UTF-16 units followed by the
// units, all big-endian. "Name" takes 2 + 8 = 10 bytes, "Hi" takes 2 + 4 = 6, and an empty entry
// takes 2, for 22 bytes in all.
TEST_F(DocumentTest, CDTextListLayout) {
    TestDisc disc(6);
    disc.SetDiscName(TCFString("Name"));
    for (int i = 0; i < 3; ++i)
        disc.AddAudio(100);
    // Set after the tracks are added, because track 2 has to exist to take the text.
    disc.SetCDTextInfo(2, 0, TCFString("Hi"));
    {
        CKavorSaver saver(Spec(Doc()));
        disc.SaveCDTextData(saver);
        saver.ExchangeFiles();
    }
    auto file = OpenDocument(Doc());
    CKavorSaver reader(file.get(), false);
    std::string titles = Resource(reader, 'Uni#', 1);
    // 4 entries: the disc (its name), track 1 (empty), track 2 "Hi", track 3 (empty).
    std::string expected("\0\x04" "\0\x04\0N\0a\0m\0e" "\0\0" "\0\x02\0H\0i" "\0\0", 2 + 10 + 2 + 6 + 2);
    EXPECT_EQ(titles, expected);
    // The second list has 4 entries too although no such text was set: positions stand for tracks,
    // so empty entries are kept.
    EXPECT_EQ(Resource(reader, 'Uni#', 2).substr(0, 2), std::string("\0\x04", 2));
}

// A disc of the default type with a single data track must leave the list out altogether, not
// write an empty one.
TEST_F(DocumentTest, DataDiscWritesNoCDText) {
    TestDisc disc;
    disc.AddData(10);
    {
        CKavorSaver saver(Spec(Doc()));
        disc.SaveCDTextData(saver);
        saver.ExchangeFiles();
    }
    auto file = OpenDocument(Doc());
    CKavorSaver reader(file.get(), false);
    EXPECT_EQ(reader.GetConfigurationResource('Uni#', 1, false), nullptr);
}

// Builds the list by hand, so reading is checked independently of the code that writes it.
TEST_F(DocumentTest, CDTextOfAddedTracksFromFirstOn) {
    std::vector<UInt8> list(2);
    WriteBE16(list.data(), 3);
    for (const char* text : {"Disc", "One", "Two"}) {
        HFSUniStr255 entry;
        TCFString(text).HFSUniStr(entry);
        // The offset is taken before the vector grows, so it marks the start of the new entry.
        // "Disc" adds 10 bytes, "One" and "Two" 8 each.
        size_t at = list.size();
        list.resize(at + 2 + 2 * entry.length);
        WriteBE16(&list[at], entry.length);
        for (int i = 0; i < entry.length; ++i)
            WriteBE16(&list[at + 2 + 2 * i], entry.unicode[i]);
    }
    {
        CKavorSaver saver(Spec(Doc()));
        saver.SaveConfiguration('Uni#', 1, list.data(), long(list.size()));
        saver.ExchangeFiles();
    }
    auto file = OpenDocument(Doc());
    CKavorSaver reader(file.get(), false);
    TestDisc disc(6);
    for (int i = 0; i < 3; ++i)
        disc.AddAudio(100);
    // Cleared so that the checks below show only what reading the texts does to the flag.
    disc.SetChanged(false);
    // Starting at track 3, the entry after the disc's goes to track 3, so "One" lands there. The
    // disc's own entry is passed over, and "Two" would fall on a track 4 that this disc does not
    // have.
    disc.OpenCDTextData(reader, 3);
    EXPECT_EQ(disc.GetCDTextInfo(3, 0), TCFString("One"));
    EXPECT_NE(disc.GetCDTextInfo(0, 0), TCFString("Disc"));
    EXPECT_FALSE(disc.WasChanged(false));
    // Starting at 0 the list is taken from its first entry: "Disc" for the disc, "One" for track 1
    // and "Two" for track 2.
    disc.OpenCDTextData(reader, 0);
    EXPECT_EQ(disc.GetCDTextInfo(0, 0), TCFString("Disc"));
    EXPECT_EQ(disc.GetCDTextInfo(2, 0), TCFString("Two"));
    EXPECT_FALSE(disc.WasChanged(false));
}

// Three bad lengths, each refused with -50: 100 tracks where the record has room for 99, a title
// of 300 units where 512 bytes hold a length and 255 units, and a text entry of 200 units with one
// unit left.
TEST_F(DocumentTest, MalformedRecordsAreRefused) {
    UInt8 record[tDiscConfig::kSize] = {};
    WriteBE32(record, 1);
    WriteBE16(record + 4, 13);
    WriteBE16(record + 6, 100);
    UInt8 title[512] = {};
    WriteBE16(title, 300);
    UInt8 list[] = {0, 2, 0, 1, 0, 'A', 0, 200, 0, 'B'}; // second entry runs past the end
    {
        CKavorSaver saver(Spec(Doc()));
        saver.SaveConfiguration('DISC', 1, record, sizeof record);
        saver.SaveConfiguration('TITL', 2, title, sizeof title);
        saver.SaveConfiguration('Uni#', 1, list, sizeof list);
        saver.ExchangeFiles();
    }
    auto file = OpenDocument(Doc());
    CKavorSaver reader(file.get(), true);
    TestDisc tooMany;
    EXPECT_EQ(CodeOf([&] { tooMany.Open(reader); }), -50);
    // The tracks are added by hand and the list is read directly, so the bad track count cannot be
    // what fails here.
    TestDisc audio(6);
    audio.AddAudio(100);
    audio.AddAudio(100);
    EXPECT_EQ(CodeOf([&] { audio.OpenCDTextData(reader, 0); }), -50);

    // The first document has a bad count as well as a bad title, and both give the same code. This
    // one has 0 tracks, so the refusal has to come from the title.
    WriteBE16(record + 4, 6);
    WriteBE16(record + 6, 0);
    {
        CKavorSaver saver(Spec(Doc("Title.kavor")));
        saver.SaveConfiguration('DISC', 1, record, sizeof record);
        saver.SaveConfiguration('TITL', 2, title, sizeof title);
        saver.ExchangeFiles();
    }
    auto titled = OpenDocument(Doc("Title.kavor"));
    CKavorSaver titleReader(titled.get(), true);
    TestDisc named(6);
    EXPECT_EQ(CodeOf([&] { named.Open(titleReader); }), -50);
}

TEST_F(DocumentTest, FileReferencesAreRelativeToTheDocument) {
    fs::create_directories(fDir / "Project" / "Sounds");
    std::ofstream(fDir / "Project" / "Sounds" / "a.aiff") << "sound";
    fs::path doc = fDir / "Project" / "Disc.kavor";
    // Declared outside the scope because the id is needed after the saver is gone.
    short id;
    {
        CKavorSaver saver(Spec(doc));
        id = saver.SaveFileReference(Spec(fDir / "Project" / "Sounds" / "a.aiff"));
        saver.ExchangeFiles();
    }
    // Moves document and sound together. The old absolute path no longer exists, so the file can
    // be found only by its position relative to the document.
    fs::rename(fDir / "Project", fDir / "Moved");
    auto file = OpenDocument(fDir / "Moved" / "Disc.kavor");
    CKavorSaver reader(file.get(), false);
    TFSSpec found;
    ASSERT_EQ(reader.ResolveFileReference(id, found), noErr);
    EXPECT_EQ(found, Spec(fDir / "Moved" / "Sounds" / "a.aiff"));
}

// A reference keeps its item's name, so that the user can be told which file
// went missing; a reference that is not there names nothing.
TEST_F(DocumentTest, AMissingFileIsStillNamedByItsReference) {
    std::ofstream(fDir / "Game image.bin") << "image";
    fs::path doc = fDir / "Disc.kavor";
    short id;
    {
        CKavorSaver saver(Spec(doc));
        id = saver.SaveFileReference(Spec(fDir / "Game image.bin"));
        saver.ExchangeFiles();
    }
    // Removed after the save, so the name can come only from what the document stored.
    fs::remove(fDir / "Game image.bin");
    auto file = OpenDocument(doc);
    CKavorSaver reader(file.get(), false);
    TFSSpec found;
    EXPECT_NE(reader.ResolveFileReference(id, found), noErr);
    EXPECT_EQ(reader.GetFileReferenceName(id), TCFString("Game image.bin"));
    // A single reference was saved, so the next id belongs to none and gives an empty name instead
    // of a failure.
    EXPECT_EQ(reader.GetFileReferenceName(short(id + 1)), TCFString());
}

} // namespace
