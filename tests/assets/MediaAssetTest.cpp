// The asset kinds the factory makes for files of every kind, their
// descriptions, the list's change counts, and the records written and read
// back, also when a file vanished in between.
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetMPEG.h"
#include "src/assets/model/KavorMediaAssetSinglePicture.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/assets/model/UKavorMediaAsset.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CMemoryStream.h"
#include "tests/media/MediaFileTable.h"

#include "base/MacErrors.h"

#include <cmath>
#include <memory>

namespace {

// The result is UTF-8, so accented letters and curly quotes can be compared too; the buffer's four
// bytes for each unit are enough for them.
std::string Text(const TCFString& s) {
    std::vector<char> out(size_t(s.Length()) * 4 + 1);
    s.UTF8(long(out.size()), out.data());
    return out.data();
}

class MediaAssetTest : public MediaFileSuite<MediaAssetTest> {
protected:
    // Runs once for the suite, so the tests share these files and must not change or remove them.
    static void SetUpTestSuite() {
        sFiles = new MediaFileTable;
        MediaFileTable& t = *sFiles;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=320x240:rate=25:d=3 -f lavfi -i sine=sample_rate=44100:d=3 "
               "-c:v mpeg4 -c:a aac movie.mp4");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x240:rate=30000/1001:d=2 -f lavfi -i sine=sample_rate=44100:d=2 "
               "-target ntsc-vcd vcd.mpg");
        // The video stream and the sound made on the next line differ in their extension alone,
        // which makes one the companion of the other.
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x288:rate=25:d=2 -c:v mpeg1video -f mpeg1video stream.m1v");
        t.Make(ffmpeg + "-f lavfi -i sine=sample_rate=44100:d=2 -c:a mp2 -f mp2 stream.m1a");
        // The text file lies between the pictures on purpose: it must not be counted as a slide.
        t.Make("mkdir -p show && " + ffmpeg + "-f lavfi -i testsrc=size=64x48:d=1 -frames:v 1 show/a.png && " +
               ffmpeg + "-f lavfi -i testsrc=size=64x48:d=1 -frames:v 1 show/b.jpg && echo text > show/notes.txt");
        t.Make("cp show/a.png single.png && echo 'plain text' > notes.txt && mkdir -p empty");
    }
    // The caller owns the asset. Tests that put it into a list release the pointer and dispose of
    // it through the list.
    static std::unique_ptr<KavorMediaAsset> Make(const std::string& name) {
        CFileInfo info{TFSSpec(sFiles->Path(name).c_str())};
        return UKavorMediaAsset::CreateMediaAsset(info);
    }
};

TEST_F(MediaAssetTest, FactoryChoosesTheKind) {
    struct Case {
        const char* name;
        SInt32 type;
        long items;
    };
    // The folder "show" holds three files but has two items. An empty folder is still a slideshow,
    // with no items, and not an error.
    for (const Case& c : {Case{"movie.mp4", KavorMediaAsset::kVideo, 1}, Case{"vcd.mpg", KavorMediaAsset::kMPEG, 1},
                          Case{"stream.m1v", KavorMediaAsset::kMPEG, 1}, Case{"single.png", KavorMediaAsset::kPicture, 1},
                          Case{"show", KavorMediaAsset::kSlideShow, 2}, Case{"empty", KavorMediaAsset::kSlideShow, 0}}) {
        auto asset = Make(c.name);
        EXPECT_EQ(asset->GetAssetType(), c.type) << c.name;
        EXPECT_EQ(asset->GetNumberOfItems(), c.items) << c.name;
    }
}

TEST_F(MediaAssetTest, NonMediaFileIsNamedAndStopsSilently) {
    // Caught by hand and not with EXPECT_THROW, because the code and the message are both
    // examined. The message has to name the file, since the user may have added several.
    try {
        Make("notes.txt");
        FAIL() << "a text file became an asset";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
        EXPECT_NE(Text(e.GetMessage()).find("notes.txt"), std::string::npos) << Text(e.GetMessage());
    }
}

TEST_F(MediaAssetTest, DefaultDescriptionsAndClearedOnes) {
    auto movie = Make("movie.mp4");
    // By default description 1 is the file's name without its extension and description 3 the
    // running time, here the three seconds of the generated movie.
    EXPECT_EQ(Text(movie->GetAssetDescription(1)), "movie");
    EXPECT_EQ(Text(movie->GetAssetDescription(3)), "00:03");
    movie->SetAssetDescription(1, TCFString("Holidays"));
    // A cleared description stays empty. It does not fall back to the default, which can still be
    // asked for separately.
    movie->SetAssetDescription(2, TCFString());
    EXPECT_EQ(Text(movie->GetAssetDescription(1)), "Holidays");
    EXPECT_EQ(Text(movie->GetAssetDescription(2)), "");
    EXPECT_FALSE(Text(movie->GetDefaultAssetDescription(2)).empty());
    // Descriptions are numbered from 1 to 3, so 4 and 0 lie just outside on either side.
    EXPECT_THROW(movie->GetAssetDescription(4), LException);
    EXPECT_THROW(movie->SetAssetDescription(0, TCFString("x")), LException);

    auto empty = Make("empty");
    // The singular is used for zero as well; the plural starts at two.
    EXPECT_EQ(Text(empty->GetAssetDescription(2)), "0 slide");
    EXPECT_EQ(Text(empty->GetAssetDescription(3)), "00:00");
    EXPECT_EQ(empty->GetEstimatedSize(tAssetSystemEstimate()), 0);
    auto show = Make("show");
    EXPECT_EQ(Text(show->GetAssetDescription(1)), "show");
    EXPECT_EQ(Text(show->GetAssetDescription(2)), "2 slides");
    // Two slides last ten seconds, five for each.
    EXPECT_EQ(Text(show->GetAssetDescription(3)), "00:10");
}

TEST_F(MediaAssetTest, CompanionAudioOfAnElementaryStream) {
    auto asset = Make("stream.m1v");
    // The two pointers are equal when an asset's sound comes from its own file, so a difference
    // means that a separate companion was found.
    ASSERT_NE(asset->GetAudioFileInfo(), asset->GetFileInfo());
    EXPECT_TRUE(asset->GetAudioFileInfo()->HasAudio());
}

TEST_F(MediaAssetTest, SlideshowDescriptionParsing) {
    long n = -1;
    EXPECT_TRUE(KavorMediaAssetSlideshow::ParseSlideshowDescription(TCFString("12 slides"), n));
    EXPECT_EQ(n, 12);
    // The parser wants a number, one space and the word in the form that fits the number. So "12
    // slide" and "1 slides" fail just as text without a number does.
    for (const char* text : {"twelve slides", "12slides", "12", "12 slide", "1 slides", ""})
        EXPECT_FALSE(KavorMediaAssetSlideshow::ParseSlideshowDescription(TCFString(text), n)) << text;
}

TEST_F(MediaAssetTest, ListCounts) {
    // The notices outlive the list, which tells the watcher it goes.
    std::vector<std::string> announced;
    KavorMediaAssetList list;
    list.SetWatcher([&](KavorMediaAssetList::EChange change, long position, long other) {
        // A change code is four characters packed into one number, highest byte first. Unpacking
        // it gives readable entries such as "ARR2 1 2": the code, the position and the second
        // value.
        const char code[] = {char(change >> 24), char(change >> 16), char(change >> 8), char(change), 0};
        announced.push_back(std::string(code) + " " + std::to_string(position) + " " + std::to_string(other));
    });
    list.InsertAsset(Make("single.png").release(), KavorMediaAssetList::kAppend);
    // Inserting at 1 puts the MPEG file in front and moves the picture to position 2.
    list.InsertAsset(Make("vcd.mpg").release(), 1);
    EXPECT_EQ(list.GetNthAsset(1)->GetAssetType(), KavorMediaAsset::kMPEG);
    EXPECT_EQ(list.GetNumberOfMovieItems(), 1);
    // Both counts are taken after the insertions, so the checks below measure the one description
    // change alone.
    const long changes = list.GetChangeCount(), content = list.GetContentChangeCount();
    list.GetNthAsset(2)->SetAssetDescription(1, TCFString("Title"));
    EXPECT_EQ(list.GetChangeCount(), changes + 1);
    EXPECT_EQ(list.GetContentChangeCount(), content + 1);
    // Both insertions report position 1: the first was appended to an empty list, the second went
    // to the front. The new description is reported at position 2, where the picture now stands.
    EXPECT_EQ(announced, (std::vector<std::string>{"ARR0 1 0", "ARR0 1 0", "ARR4 2 0"}));
    list.MoveAsset(2, 1);
    // Moving an asset to its own place is allowed and leaves the order as it is, as the check for
    // the picture at 1 shows.
    list.MoveAsset(1, 1);
    // With two assets the last valid target is 2; a move does not accept the place after the end.
    EXPECT_THROW(list.MoveAsset(1, 3), LException);
    EXPECT_EQ(list.GetNthAsset(1)->GetAssetType(), KavorMediaAsset::kPicture);
    list.MoveAsset(1, 2);
    EXPECT_EQ(announced.back(), "ARR2 1 2");
    announced.clear();
    const long beforeDisposal = list.GetChangeCount();
    list.DisposeAsset(1);
    EXPECT_EQ(announced, std::vector<std::string>{"ARR1 1 0"});
    // Disposing of an asset raises the change count by two although the watcher hears of it once,
    // so the count cannot be used as a number of notices.
    EXPECT_EQ(list.GetChangeCount(), beforeDisposal + 2);
    // Positions start at 1, which leaves 0 free to mean not found.
    EXPECT_EQ(list.FindIndexOf(nullptr), 0);
    // The remaining asset has moved up to position 1.
    list.DisposeAsset(1);
}

TEST_F(MediaAssetTest, RecordsReadBack) {
    KavorMediaAssetList list;
    for (const char* name : {"movie.mp4", "vcd.mpg", "single.png", "show"})
        list.InsertAsset(Make(name).release(), KavorMediaAssetList::kAppend);
    auto* movie = dynamic_cast<KavorMediaAssetMovie*>(list.GetNthAsset(1));
    // The time counts in 90000ths of a second. A value of 1 would be lost if the record kept it in
    // any coarser unit.
    movie->SetStartTime90000(1);
    movie->AddSceneIndexTime(90000);
    movie->SetChapterMinutes(3);
    // An emptied description must come back empty and not be replaced by the default on reading.
    movie->SetAssetDescription(2, TCFString());
    list.GetNthAsset(4)->SetAssetDescription(1, TCFString("Trip “ü”", kCFStringEncodingUTF8));
    list.SetName(TCFString("Disc"));
    CMemoryStream out;
    list.Save(out);
    CMemoryStream in(out.Bytes());
    KavorMediaAssetList back(in);
    ASSERT_EQ(back.GetNumberOfAssets(), 4);
    EXPECT_EQ(Text(back.GetName()), "Disc");
    for (long i = 1; i <= 4; ++i) {
        EXPECT_EQ(back.GetNthAsset(i)->GetAssetType(), list.GetNthAsset(i)->GetAssetType());
        // Compares all three descriptions of each asset, which covers the emptied one, the one
        // with letters outside ASCII and the untouched defaults.
        for (long d = 1; d <= 3; ++d)
            EXPECT_EQ(Text(back.GetNthAsset(i)->GetAssetDescription(d)), Text(list.GetNthAsset(i)->GetAssetDescription(d)));
    }
    auto* movieBack = dynamic_cast<KavorMediaAssetMovie*>(back.GetNthAsset(1));
    EXPECT_EQ(movieBack->GetStartTime90000(), 1);
    EXPECT_EQ(movieBack->GetSceneIndexCount(), 1);
    EXPECT_EQ(movieBack->GetChapterMinutes(), 3);
    EXPECT_EQ(back.GetNthAsset(4)->GetNumberOfItems(), 2);
    // Goes from the end to the start, because disposing of an asset moves the later ones down and
    // a rising index would skip some.
    for (long i = 4; i >= 1; --i) list.DisposeAsset(i), back.DisposeAsset(i);
}

TEST_F(MediaAssetTest, VanishedFileIsLeftOutAndNamed) {
    // A copy is used because the other tests still need vcd.mpg.
    sFiles->Make("cp vcd.mpg gone.mpg");
    KavorMediaAssetList list;
    for (const char* name : {"single.png", "gone.mpg", "vcd.mpg"})
        list.InsertAsset(Make(name).release(), KavorMediaAssetList::kAppend);
    CMemoryStream out;
    list.Save(out);
    // The file goes after the list was saved and before it is read, so its record is complete but
    // points to nothing.
    sFiles->Make("rm gone.mpg");
    CMemoryStream in(out.Bytes());
    KavorMediaAssetList back(in);
    ASSERT_EQ(back.GetNumberOfAssets(), 2);
    // The asset that was third is now second: the gap is closed and the order of the others kept.
    EXPECT_EQ(back.GetNthAsset(2)->GetAssetType(), KavorMediaAsset::kMPEG);
    ASSERT_EQ(back.GetMissingNotes().size(), 1u);
    EXPECT_NE(Text(back.GetMissingNotes()[0]).find("gone.mpg"), std::string::npos);
    for (long i = list.GetNumberOfAssets(); i >= 1; --i) list.DisposeAsset(i);
    for (long i = back.GetNumberOfAssets(); i >= 1; --i) back.DisposeAsset(i);
}

TEST_F(MediaAssetTest, DamagedRecordsAreRefused) {
    // The two records part at the sixteenth byte, 9 against 3, and the second ends one byte later.
    // In both cases the constructor has to throw and not hand back a partly read list.
    CMemoryStream unknown(std::vector<UInt8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9});
    EXPECT_THROW(KavorMediaAssetList{unknown}, LException);
    CMemoryStream cut(std::vector<UInt8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0});
    EXPECT_THROW(KavorMediaAssetList{cut}, LException);
}

} // namespace
