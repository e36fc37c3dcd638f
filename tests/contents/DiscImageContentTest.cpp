// The disc image content on its own: the kinds of image it refuses, the
// document record, descriptions refused or cut back, the description shown
// for an image, and an image made to continue a session that the disc in the
// recorder does not hold.
#include "tests/contents/DiscImageContentSupport.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/contents/image/CDataImage.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/UResource.h"
#include "src/foundation/text/UFormatting.h"
#include "tests/support/FailureCode.h"

#include <memory>
#include <unistd.h>
#include <filesystem>

namespace {

using namespace imagecontenttest;

// An application that notes the files it is asked to open as documents.
class DocumentApplication : public CApplication {
public:
    // Only notes the name and opens nothing, so a test can see that an image was passed on as a
    // document without a second document coming up.
    void OpenDocument(const TFSSpec& spec) override { opened.push_back(Utf8(spec.GetName())); }
    std::vector<std::string> opened;
};

// Tests of the content without a disc around it. Those about documents save a track into the one
// file named by Document() and read it back through OpenDocument(); the others hand an image
// straight to the content and look at its sectors, description or error.
class DiscImageContentTest : public ImageContentTest {
protected:
    TFSSpec Document() const { return Spec("Disc.kavor"); }

    // Opens track 1 of the document into content; the error thrown, if any.
    SInt32 OpenDocument(CDataImage& content, bool* stopped = nullptr) {
        CResFile file;
        file.SetResolveAlias(false);
        file.Specify(Document());
        file.Open(1);
        CKavorSaver reader(&file, false);
        // CodeOf turns a thrown failure into a number, so the stop flag can still be read and the
        // file closed after a refused track.
        SInt32 error = CodeOf([&] { content.Open(reader, 1); });
        if (stopped) *stopped = reader.GetStopOpening();
        file.DoClose(1);
        return error;
    }

    // The 512 bytes an image keeps of the volume settings it was made with,
    // naming the session it continues (number 0: none).
    static std::string Configuration(short session, OSType magic = tISOBuilderConfiguration::kMagic) {
        // Starts as zeros, so fields not written below read as 0. Numbers are stored big-endian
        // whatever the machine.
        std::string config(CDataImage::kImageConfigurationSize, '\0');
        auto* bytes = reinterpret_cast<UInt8*>(config.data());
        WriteBE32(bytes, magic);
        WriteBE32(bytes + 4, 1);
        UInt8* description = bytes + tISOBuilderConfiguration::kSessionOffset;
        // A Pascal string: the length byte 3, then the three letters. The session number follows
        // at byte 32 of the description, clear of the name.
        description[0] = 3;
        std::memcpy(description + 1, "OLD", 3);
        WriteBE16(description + 32, UInt16(session));
        return config;
    }

    DocumentApplication fDocuments;
};

TEST_F(DiscImageContentTest, ImagesOfOtherDiscKindsAreRefused) {
    MakeISO("plain.iso");
    // The folder names make the kind of disc: VCD and MPEGAV for a Video CD, SVCD and MPEG2 for a
    // Super Video CD. The folders can stay empty, as the images are recognised without any film in
    // them.
    std::filesystem::create_directories(Path("Video/VCD"));
    std::filesystem::create_directories(Path("Video/MPEGAV"));
    std::filesystem::create_directories(Path("Super/SVCD"));
    std::filesystem::create_directories(Path("Super/MPEG2"));
    for (const char* folder : {"Video", "Super"})
        RunCommand(std::string("xorriso -as mkisofs -sysid 'CD-RTOS CD-BRIDGE' -o '") + Path(folder) + ".iso' '" +
                   Path(folder) + "' 2>&1");
    std::string cdi = ReadAll("plain.iso");
    // Sector 16 holds the first volume descriptor, and its standard identifier, CD001, starts at
    // byte 1, which is byte 32769 of the image. The replacement is also five characters long, so
    // nothing after it moves.
    cdi.replace(16 * 2048 + 1, 5, "CD-I ");
    WriteFile("cdi.iso", cdi);

    // An image is refused either by being passed on as a document or with a message; both end in
    // the silent code. The last row is the untouched image, which must be accepted.
    struct Case {
        const char* file;
        bool asDocument;
        bool message;
    } cases[] = {
        {"Video.iso", true, false},
        {"Super.iso", true, false},
        {"cdi.iso", false, true},
        {"plain.iso", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fDocuments.opened.clear();
        // Alerts pile up over the cases, so the search below starts after those shown before this
        // one.
        const size_t shown = fAlerts.Shown().size();
        CDataImage content;
        TFSSpec file = Spec(c.file);
        const bool refused = c.asDocument || c.message;
        EXPECT_EQ(CodeOf([&] { content.UseFSSpec(&file, nullptr); }), refused ? kSilentErr : 0);
        EXPECT_EQ(content.GetNumSectors() == 0, refused);
        EXPECT_EQ(fDocuments.opened, c.asDocument ? std::vector<std::string>{c.file} : std::vector<std::string>{});
        EXPECT_EQ(ShownSince(shown, "“cdi.iso” is a CD-i image"), c.message);
    }
}

TEST_F(DiscImageContentTest, TheDocumentRecordKeepsTheImageAndItsDescription) {
    const std::string iso = MakeISO();
    TFSSpec file = Spec("plain.iso");
    CDataImage saved;
    saved.UseFSSpec(&file, nullptr);
    // Choosing an image marks the content as changed, and Save clears the mark. Content read back
    // from a document starts out unchanged as well.
    EXPECT_TRUE(saved.WasChanged());
    {
        CKavorSaver saver(Document());
        saved.Save(saver, 1);
        saver.ExchangeFiles();
    }
    EXPECT_FALSE(saved.WasChanged());

    CResFile document;
    document.SetResolveAlias(false);
    document.Specify(Document());
    document.Open(1);
    // The resource id is the track number given to Save.
    Handle record = Get1Resource('TRCK', 1);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(GetHandleSize(record), CDataImage::kRecordSize);
    const auto* r = reinterpret_cast<const UInt8*>(*record);
    EXPECT_NE(ReadBE16(r), 0) << "a file reference";
    // Bytes 2 to 43 must stay zero. The offsets here and below are the stored format, so moving a
    // field would break documents already saved.
    EXPECT_EQ(std::string(*record + 2, 42), std::string(42, '\0'));
    EXPECT_EQ(ReadBE16(r + 50), 2048);
    EXPECT_EQ(r[66], 1) << "ISO 9660 found";
    EXPECT_EQ(ReadBE32(r + 200), tDiscImageDescription::kGenericImage);
    // The length takes 64 bits, at byte 204, right after the 32-bit image kind at 200.
    EXPECT_EQ(ReadBE64(r + 204), iso.size());
    document.DoClose(1);

    CDataImage opened;
    EXPECT_EQ(OpenDocument(opened), 0);
    EXPECT_TRUE(opened.RequiresFSSpec(file));
    EXPECT_EQ(opened.GetNumSectors(), long(iso.size() / 2048));
    EXPECT_FALSE(opened.WasChanged());
    // The type number 6 must come back from the object that was created for it.
    std::unique_ptr<CTrackData> made(UTrackData::CreateTrackData(6));
    EXPECT_EQ(UTrackData::GetTrackDataType(made.get()), 6);
}

TEST_F(DiscImageContentTest, AMissingImageLeavesTheTrackOutOrStopsTheOpening) {
    MakeISO("gone.iso");
    TFSSpec gone = Spec("gone.iso");
    CDataImage saved;
    // The image has to exist while it is chosen and saved; it is deleted only afterwards, so that
    // the document points to a file that is gone.
    saved.UseFSSpec(&gone, nullptr);
    {
        CKavorSaver saver(Document());
        saved.Save(saver, 1);
        saver.ExchangeFiles();
    }
    ASSERT_EQ(unlink(Path("gone.iso").c_str()), 0);
    for (SInt16 answer : {CDataImage::kSkipTrackItem, CDataImage::kStopOpeningItem}) {
        SCOPED_TRACE(answer);
        const size_t shown = fAlerts.Shown().size();
        // Queued before the opening, because the question comes up in the middle of it.
        fUser.QueueAnswer(answer);
        CDataImage opened;
        bool stopped = false;
        EXPECT_EQ(OpenDocument(opened, &stopped), kSilentErr);
        // Both answers give the same silent code and leave the content empty. Only the reader's
        // stop flag tells skipping one track from giving up the whole document.
        EXPECT_EQ(stopped, answer == CDataImage::kStopOpeningItem);
        EXPECT_TRUE(ShownSince(shown, "“gone.iso”")) << "the missing file is named";
        EXPECT_EQ(opened.GetNumSectors(), 0);
    }
}

TEST_F(DiscImageContentTest, SectorSizesAndSkippedSectorsFromOutsideAreChecked) {
    WriteFile("forty.iso", std::string(40 * 2048, 'x'));
    // Of 40 sectors, leading 50 is cut to 40, which leaves 0 for trailing; leading -5 becomes 0
    // and trailing 2 stays. A sector size of 2000 or 0 is an error and is not rounded to a known
    // one.
    struct Case {
        SInt16 sectorSize;
        SInt32 leading, trailing;
        SInt32 code;
        SInt32 keptLeading, keptTrailing;
    } cases[] = {
        {2048, 30, 30, 0, 30, 10},
        {2048, 50, 5, 0, 40, 0},
        {2048, -5, 2, 0, 0, 2},
        {2000, 0, 0, paramErr, 0, 0},
        {0, 0, 0, paramErr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sectorSize);
        tDiscImageDescription description;
        description.sectorSize = c.sectorSize;
        description.pregap = c.leading;
        description.trailingSectors = c.trailing;
        description.length = 40 * 2048;
        // The file is handed over to the content and is not deleted here.
        auto* image = new CBigFile(Spec("forty.iso"), true);
        image->Open(fsRdPerm);
        CDataImage content;
        EXPECT_EQ(CodeOf([&] { content.UseImageFile(image, description); }), c.code);
        EXPECT_EQ(content.GetImageDescription().pregap, c.keptLeading);
        EXPECT_EQ(content.GetImageDescription().trailingSectors, c.keptTrailing);
        // 30 and 10 leave none of the 40 sectors, 0 and 2 leave 38, and a refused image counts 0.
        EXPECT_EQ(content.GetNumSectors(), c.code ? 0 : 40 - c.keptLeading - c.keptTrailing);
    }

    // A document naming an unknown sector size is refused the same way.
    UInt8 record[CDataImage::kRecordSize] = {};
    // The record is written by hand, all zeros but for the sector size at byte 50, because
    // UseImageFile would refuse 2000 before it could be saved.
    WriteBE16(record + 50, 2000);
    {
        CKavorSaver saver(Document());
        saver.SaveTrackConfiguration(1, record, sizeof record);
        saver.ExchangeFiles();
    }
    CDataImage opened;
    EXPECT_EQ(OpenDocument(opened), paramErr);
}

TEST_F(DiscImageContentTest, TheDescriptionNamesTheVolumesAndTheSectors) {
    // One file serves all rows: its 235200 bytes also cover the 204800 that 100 sectors of 2048
    // take. The zeros hold no volume, so the names shown come from the flags set in the
    // description.
    WriteFile("image.bin", std::string(100 * 2352, '\0'));
    auto text = [](short list, short item) { return Utf8(TCFString(list, item)); };
    const std::string size2352 = Utf8(BytesToSmartMBString(Int64(100 * 2352), true));
    const std::string size2048 = Utf8(BytesToSmartMBString(Int64(100 * 2048), true));
    // The size text counts only the sectors kept: with 10 of 100 skipped, the last row shows 90 *
    // 2352 bytes and names the 10 in the details. UDF together with ISO gives a fixed text without
    // the sector kind, and a row with no volume found shows the sector kind alone.
    struct Case {
        SInt16 sectorSize;
        bool iso, hfs, udf, scrambled;
        SInt32 leading, trailing;
        std::string size, details;
    } cases[] = {
        {2352, true, true, false, false, 0, 0, size2352 + " " + text(222, 15) + " " + text(222, 13), ""},
        {2048, true, false, false, false, 0, 0, size2048 + " " + text(222, 16) + " " + text(222, 12), ""},
        {2048, true, false, true, false, 0, 0, size2048 + " UDF Bridge DVD", ""},
        {2048, false, false, false, false, 0, 0, size2048 + " " + text(222, 12), ""},
        {2352, false, true, false, true, 10, 0, Utf8(BytesToSmartMBString(Int64(90 * 2352), true)) + " " +
                                                       text(222, 23) + " " + text(222, 13),
         text(223, 23) + " 10" + text(222, 1) + text(223, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        tDiscImageDescription description;
        description.sectorSize = c.sectorSize;
        description.isoFound = c.iso;
        description.hfsFound = c.hfs;
        description.udfFound = c.udf;
        description.scrambled = c.scrambled;
        description.pregap = c.leading;
        description.trailingSectors = c.trailing;
        description.length = UInt64(100) * UInt64(c.sectorSize);
        auto* image = new CBigFile(Spec("image.bin"), true);
        image->Open(fsRdPerm);
        CDataImage content;
        content.UseImageFile(image, description);
        TCFString name, size, details;
        content.GetDescription(name, size, &details);
        EXPECT_EQ(Utf8(name), "image.bin");
        EXPECT_EQ(Utf8(size), c.size);
        EXPECT_EQ(Utf8(details), c.details);
    }
}

TEST_F(DiscImageContentTest, AnImageMadeToContinueASessionNeedsTheDiscThatHoldsIt) {
    MakeISO();
    // An image is bound to a session only if its configuration is exactly 512 bytes long, starts
    // with the magic and has a session number other than 0. The rows break one condition at a
    // time: 600 and 400 bytes are both ignored, even though the first 400 bytes match a valid
    // configuration.
    struct Case {
        const char* what;
        std::string config;
        bool refused;
    } cases[] = {
        {"continues a session", Configuration(1), true},
        {"continues none", Configuration(0), false},
        {"without the configuration's magic", Configuration(1, 'XXXX'), false},
        {"longer than a configuration", Configuration(1) + std::string(88, '\0'), false},
        {"shorter than a configuration", Configuration(1).substr(0, 400), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string config = c.config;
        // The row's index names the copy, image0.iso and so on, so no case finds the configuration
        // attached by an earlier one.
        std::string image = std::string("image") + std::to_string(&c - cases) + ".iso";
        RunCommand("cp '" + Path("plain.iso") + "' '" + Path(image) + "'");
        UResource::SaveAsResource(Spec(image), config.data(), long(config.size()), 'ICNF', 0, nullptr);
        EXPECT_EQ(Utf8(GetSessionName(Spec(image))), c.refused ? "OLD" : "");

        CDataImage content;
        TFSSpec file = Spec(image);
        // Choosing the image succeeds on each row, even one that names a session. The refusal
        // comes only in PrepareToWrite, when the disc is looked at.
        content.UseFSSpec(&file, nullptr);
        const int ejects = fSessionRecorder.fEjects;
        const size_t shown = fAlerts.Shown().size();
        EXPECT_EQ(CodeOf([&] { content.PrepareToWrite(nullptr); }), c.refused ? kSilentErr : 0);
        // The recorder's counter runs on over the cases, so the difference is compared: one eject
        // for the refused image, none for the others.
        EXPECT_EQ(fSessionRecorder.fEjects - ejects, c.refused ? 1 : 0);
        EXPECT_EQ(ShownSince(shown, "continues the session “OLD”"), c.refused);
        EXPECT_EQ(content.GetSessionBuilder(), nullptr) << "a blank disc needs no builder";
        // Called after a refused PrepareToWrite too, so each case ends the same way.
        content.DoneWriting();
    }
}

} // namespace
