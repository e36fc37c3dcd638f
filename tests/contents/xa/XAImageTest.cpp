// The content of an XA track: the sector size guessed from the image's
// length, the sectors handed to the recorder with a partial last sector
// completed by zeros, a track of a bin image, the document record, a
// missing image, and an image too long for the content's 32-bit length.
#include "tests/contents/ContentsTestSupport.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "carbon/HeadlessPresenter.h"
#include "src/contents/xa/CDataXAImage.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/files/CResFile.h"

#include <cstdint>
#include <deque>
#include <filesystem>

namespace {

using namespace contentstest;

// Checks how an XA image file becomes a track: opened by UseFSSpec, written by the recorder, saved
// to a document and opened again. Test images are filled by ImageByte, whose value depends on the
// offset and shifts slowly along the file, so sectors read from a wrong place show up as a
// mismatch. WriteTrack and SamePayload compare what the recorder got with the file, while
// SaveDocument and OpenDocument take a content through track 1 of a document. ImageUser plays the
// user when an image is missing.
char ImageByte(size_t offset) { return char((offset * 13 + offset / 2339) & 0xFF); }

// Answers alerts from a queue, keeping what it was shown, and the file
// dialog with one path.
class ImageUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        // Recorded before the answer is chosen, so alerts that meet an empty queue are counted
        // too. Those get the alert's own refusal item.
        seen.push_back(alert);
        if (answers.empty()) return alert.RefusalItem();
        SInt16 answer = answers.front();
        answers.pop_front();
        return answer;
    }
    OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser&,
                              FileDialogAnswer& answer) override {
        dialogFlags = request.flags;
        // -128 is the system's code for a cancelled dialog; leaving chosen empty plays a user who
        // cancels.
        if (chosen.empty()) return -128;
        answer.chosen = {chosen};
        return noErr;
    }
    std::deque<SInt16> answers;
    std::vector<AlertRequest> seen;
    std::string chosen;
    UInt32 dialogFlags = 0;
};

class XAImageTest : public ContentsTest {
protected:
    // Returns the bytes it wrote, so that a test can compare them with what was recorded.
    std::string MakeImage(const std::string& name, size_t length) {
        std::string bytes(length, '\0');
        for (size_t i = 0; i < length; ++i)
            bytes[i] = ImageByte(i);
        WriteFile(name, bytes);
        return bytes;
    }

    bool WarnedOfPartialSector(const std::string& name) {
        return fAlerts.AnyTextContains("does not end at a whole sector") && fAlerts.AnyTextContains(name);
    }

    // What the recorder receives of the sectors of a disc of this one
    // track, written track at once.
    std::string WriteTrack(CDataXAImage* content) {
        // The disc lives only until the return, so the tests ask the content for its size and
        // sector count before they call this.
        pipetest::PipelineDisc disc;
        disc.AddTrack(new CXATrack(content), 32000);
        disc.PrepareToWrite();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
        std::string written;
        for (const std::string& sector : fSessionRecorder.fSectors)
            written += sector;
        // The track's pause comes before its sectors.
        return written.substr(std::min(written.size(), size_t(CTrackData::kStandardPause * 2352)));
    }

    // The recorder lays the sync, header and error codes of each 2352-byte
    // XA sector itself: the sectors agree in the bytes between.
    static bool SamePayload(const std::string& written, const std::string& image, long sectors) {
        std::string padded = image;
        // Completes the last sector as the content should: an image of 10 * 2352 + 100 bytes grows
        // to 11 * 2352 = 25872.
        padded.resize(size_t(sectors) * 2352, '\0');
        if (written.size() < padded.size()) return false;
        // Bytes 0 to 15 are sync and header. The 2332 after them run to byte 2347, which leaves
        // out the last 4 of the sector.
        for (long s = 0; s < sectors; ++s)
            if (written.compare(size_t(s * 2352 + 16), 2332, padded, size_t(s * 2352 + 16), 2332) != 0) return false;
        return true;
    }

    TFSSpec Document() const { return Spec("Disc.kavor"); }

    void SaveDocument(CDataXAImage& content) {
        CKavorSaver saver(Document());
        content.Save(saver, 1);
        // Save only hands the track to the saver; this call then puts the finished document in
        // place, so it has to come last.
        saver.ExchangeFiles();
    }

    // Opens track 1 of the document into content; the error thrown, if any.
    int OpenDocument(CDataXAImage& content, bool* stopped = nullptr) {
        CResFile file;
        file.SetResolveAlias(false);
        file.Specify(Document());
        file.Open(1);
        CKavorSaver reader(&file, false);
        int error = 0;
        // The error is kept rather than passed on, so that the stop flag can still be read and the
        // file closed on both paths.
        try {
            EXPECT_TRUE(content.Open(reader, 1));
        } catch (const LException& e) {
            error = int(e.GetErrorCode());
        }
        if (stopped) *stopped = reader.GetStopOpening();
        file.DoClose(1);
        return error;
    }
};

TEST_F(XAImageTest, TheSectorSizeIsGuessedFromTheLength) {
    // The first three lengths are ten sectors of exactly one known size. 23521 is a multiple of
    // none, so 2352 is assumed, the odd byte counts as an eleventh sector, and the user is warned.
    struct Case {
        size_t length;
        short size;
        long sectors;
        bool warned;
    } cases[] = {
        {20560, 2056, 10, false},
        {23520, 2352, 10, false},
        {23320, 2332, 10, false},
        {23521, 2352, 11, true},
    };
    for (const Case& c : cases) {
        std::string name = "image" + std::to_string(c.length) + ".img";
        MakeImage(name, c.length);
        // The count runs on over the whole program, so only the difference belongs to this case.
        UInt32 beeps = HeadlessPresenter::BeepCount();
        CDataXAImage content;
        TFSSpec file = Spec(name);
        EXPECT_EQ(content.UseFSSpec(&file, nullptr), noErr);
        EXPECT_EQ(content.GetSectorSize(), c.size) << c.length;
        EXPECT_EQ(content.GetNumSectors(), c.sectors) << c.length;
        EXPECT_EQ(WarnedOfPartialSector(name), c.warned) << c.length;
        EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, c.warned ? 1u : 0u) << c.length;
        // Choosing an image counts as a change to the document.
        EXPECT_TRUE(content.WasChanged());
        EXPECT_TRUE(content.RequiresFSSpec(file));
        TCFString title, size;
        content.GetDescription(title, size, nullptr);
        EXPECT_EQ(Utf8(title), name);
    }
}

TEST_F(XAImageTest, TheRecorderGetsTheImageWithItsLastSectorCompletedByZeros) {
    // The last sector holds 100 bytes, beyond the 16 the recorder lays itself.
    std::string image = MakeImage("partial.img", 10 * 2352 + 100);
    auto* content = new CDataXAImage;
    TFSSpec file = Spec("partial.img");
    content->UseFSSpec(&file, nullptr);
    std::string written = WriteTrack(content);
    EXPECT_TRUE(SamePayload(written, image, 11));
    // This is the image's last byte, at offset 23619. Its value is (307047 + 10) mod 256 = 113, so
    // it can't be mistaken for the zeros that follow it.
    EXPECT_EQ(written[10 * 2352 + 99], image[10 * 2352 + 99]);
    EXPECT_NE(image[10 * 2352 + 99], '\0');
}

TEST_F(XAImageTest, ATrackOfABinImageIsReadOnItsOwn) {
    // The image has 200 sectors. Track 2 starts at 00:01:00, which is sector 75, and runs to the
    // end, which leaves 125.
    std::string image = MakeImage("game.bin", 200 * 2352);
    WriteFile("game.cue", "FILE \"game.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 MODE2/2352\n    INDEX 01 00:01:00\n");
    auto* content = new CDataXAImage;
    TFSSpec file = Spec("game.bin");
    // The second argument carries the track number itself, cast to a pointer. The cue sheet is not
    // passed in, so the content has to find it next to the image.
    content->UseFSSpec(&file, reinterpret_cast<void*>(std::intptr_t(2)));
    EXPECT_EQ(content->GetSectorSize(), 2352);
    EXPECT_EQ(content->GetNumSectors(), 125);
    EXPECT_TRUE(SamePayload(WriteTrack(content), image.substr(75 * 2352), 125));
}

TEST_F(XAImageTest, TheDocumentRecordNamesTheImageAndItsSectorSize) {
    MakeImage("raw.img", 23320);
    TFSSpec file = Spec("raw.img");
    CDataXAImage saved;
    saved.UseFSSpec(&file, nullptr);
    SaveDocument(saved);
    // Saving clears the change that choosing the image had set.
    EXPECT_FALSE(saved.WasChanged());

    CResFile document;
    document.SetResolveAlias(false);
    document.Specify(Document());
    document.Open(1);
    // The resource ID is the track number given to Save.
    Handle record = Get1Resource('TRCK', 1);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(GetHandleSize(record), CDataXAImage::kRecordSize);
    EXPECT_NE(ReadBE16(*record), 0) << "a file reference";
    // The sector size is stored, not just guessed again on opening. Here it is 2332, since 23320
    // is ten sectors of that size.
    EXPECT_EQ(ReadBE16(*record + 2), 2332);
    EXPECT_EQ(std::string(*record + 4, 40), std::string(40, '\0'));
    // Closed before OpenDocument opens the same file again. The record belongs to the open file,
    // so it is read before this.
    document.DoClose(1);

    CDataXAImage opened;
    EXPECT_EQ(OpenDocument(opened), 0);
    EXPECT_TRUE(opened.RequiresFSSpec(file));
    EXPECT_EQ(opened.GetSectorSize(), 2332);
    EXPECT_EQ(opened.GetNumSectors(), 10);
}

TEST_F(XAImageTest, AMissingImageIsChosenAgainLeftOutOrStopsTheOpening) {
    // The lengths are picked to disagree: 23520 stores a sector size of 2352, while 41120 alone
    // would be guessed as 20 sectors of 2056.
    MakeImage("gone.img", 23520);
    MakeImage("found.img", 41120);
    TFSSpec gone = Spec("gone.img");
    CDataXAImage saved;
    saved.UseFSSpec(&gone, nullptr);
    SaveDocument(saved);
    // Removed only after saving, so the document refers to an image that is gone.
    ASSERT_EQ(unlink(Path("gone.img").c_str()), 0);
    // Choosing again gives 41120 / 2352 = 17.5, rounded up to 18 sectors of the stored size.
    // Skipping and stopping both end in error 1; only the stop flag tells them apart.
    struct Case {
        SInt16 answer;
        int error;
        bool stopped;
        long sectors;
    } cases[] = {
        {CDataXAImage::kChooseImageItem, 0, false, 18},
        {CDataXAImage::kSkipTrackItem, 1, false, 0},
        {CDataXAImage::kStopOpeningItem, 1, true, 0},
    };
    for (const Case& c : cases) {
        ImageUser user;
        user.answers = {c.answer};
        user.chosen = Path("found.img");
        SetInteractionPolicy(&user);
        CDataXAImage opened;
        bool stopped = false;
        EXPECT_EQ(OpenDocument(opened, &stopped), c.error) << c.answer;
        // Put back before the assertions below, since a failing one leaves the test at once and
        // the policy would then point to a user that no longer exists.
        SetInteractionPolicy(&fUser);
        EXPECT_EQ(stopped, c.stopped) << c.answer;
        // One question in each case. The incomplete last sector of found.img doesn't add a second
        // one here.
        ASSERT_EQ(user.seen.size(), 1u) << c.answer;
        EXPECT_EQ(user.seen[0].alertID, CDataXAImage::kMissingImageAlert);
        ASSERT_FALSE(user.seen[0].texts.empty());
        EXPECT_NE(user.seen[0].texts[0].find("“gone.img”"), std::string::npos) << "the missing file is named";
        EXPECT_EQ(opened.GetNumSectors(), c.sectors) << c.answer;
        if (c.answer == CDataXAImage::kChooseImageItem) {
            EXPECT_EQ(user.dialogFlags, CDataXAImage::kChooseFlags);
            // The stored size wins over the new image's guess of 2056.
            EXPECT_EQ(opened.GetSectorSize(), 2352);
        }
    }
}

TEST_F(XAImageTest, AnImageOfFourGibibytesIsRefused) {
    // 1826091 sectors are 4294966032 bytes, the most whole sectors that stay under 2^32. Cut down
    // to 32 bits, the last length would look like one good sector of 2352 bytes, so the full
    // length has to be checked.
    struct Case {
        std::uintmax_t length;
        int error;
    } cases[] = {
        {std::uintmax_t(1826091) * 2352, 0},
        {std::uintmax_t(1) << 32, paramErr},
        {(std::uintmax_t(1) << 32) + 2352, paramErr},
    };
    for (const Case& c : cases) {
        WriteFile("big.img", "");
        // Sets the length without writing any data; the file has to exist first, hence the empty
        // one above.
        std::filesystem::resize_file(Path("big.img"), c.length);
        CDataXAImage content;
        TFSSpec file = Spec("big.img");
        int error = 0;
        try {
            content.UseFSSpec(&file, nullptr);
        } catch (const LException& e) {
            error = int(e.GetErrorCode());
        }
        EXPECT_EQ(error, c.error) << c.length;
        // A refused image leaves the content empty, with neither sectors nor a file.
        EXPECT_EQ(content.GetNumSectors(), c.error ? 0 : long(c.length / 2352)) << c.length;
        EXPECT_EQ(content.GetImage() != nullptr, c.error == 0) << c.length;
        if (!c.error) {
            EXPECT_EQ(content.GetImageLength(), UInt32(c.length));
        }
    }
}

TEST_F(XAImageTest, TheFactoryMakesTheContentOfCode11) {
    std::unique_ptr<CTrackData> content(UTrackData::CreateTrackData(11));
    ASSERT_NE(dynamic_cast<CDataXAImage*>(content.get()), nullptr);
    EXPECT_EQ(UTrackData::GetTrackDataType(content.get()), 11);
    // Before an image is chosen, the sector size is 2056.
    EXPECT_EQ(content->GetSectorSize(), 2056);
    EXPECT_EQ(content->GetNumSectors(), 0);
}

} // namespace
