// The sound-file content: samples as CD-DA sectors, silences, markers, the
// gapless join of two tracks, fades, the document record, format refusals
// and the clean-up of converted files.
#include "tests/contents/ContentsTestSupport.h"

#include "base/Endian.h"
#include "files/folders/Folders.h"
#include "src/audio/soundfiles/CSoundFile.h"
#include "src/contents/sound/CDataSound.h"
#include "src/contents/sound/CEmptyAudioTrack.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CResFile.h"
#include "src/ui/UTCLIconServices.h"

#include <cstring>
#include <sys/stat.h>

namespace {

using contentstest::ContentsTest;

// A sound held in memory: big-endian sample bytes, markers in frames.
class MemorySound : public CSoundFile {
public:
    // The format is fixed at 16 bits and 44100 Hz, so a test varies the channel count and the byte
    // order alone. The bytes are stored as given; the swapped flag is just reported and changes
    // nothing in them.
    MemorySound(std::string bytes, short channels, bool swapped = false)
        : fBytes(std::move(bytes)), fSwapped(swapped) {
        fSoundInfo.numChannels = channels;
        fSoundInfo.sampleSize = 16;
        fSoundInfo.sampleRate = 44100;
    }
    SInt32 GetSoundDataLength() override { return SInt32(fBytes.size()); }
    TCFString GetTrackTitle() override { return TCFString("Memory"); }
    void SetSoundMark(Int64 position) override { fMark = size_t(position.Value()); }
    // Reads go on from where the last one stopped, because the copy moves the mark. The mark plus
    // the count must stay within fBytes, so the content under test has to stop at the sound's
    // length and make any padding itself.
    void ReadSoundBytes(char* buffer, long count) override {
        std::memcpy(buffer, fBytes.data() + fMark, size_t(count));
        fMark += size_t(count);
    }
    bool SoundBytesAreSwapped() override { return fSwapped; }
    void GetDescription(TCFString& name, TCFString& kind) override {
        name = TCFString("memory.aiff");
        kind = TCFString();
    }
    // A null buffer asks for the count alone. The count is the smaller of the stored markers and
    // max, so a short buffer is not overrun.
    short GetMarkers(short, short max, unsigned long* positions) override {
        short count = short(std::min<size_t>(fMarkers.size(), size_t(max)));
        if (positions) std::copy(fMarkers.begin(), fMarkers.begin() + count, positions);
        return count;
    }
    OSErr UpdateFileInfo() override { return noErr; }

    std::string fBytes;
    bool fSwapped;
    // A byte offset into fBytes. It is public so that the seeking test can see where a seek has
    // put the sound.
    size_t fMark = 0;
    std::vector<unsigned long> fMarkers;
};

// Bytes 0, 1, 2, ... wrapping at 251, so that every offset is recognisable.
std::string Counting(size_t length, int seed = 0) {
    std::string bytes(length, '\0');
    // 2352 is not a multiple of 251, so neighbouring sectors begin differently: with seed 0 sector
    // 0 starts with byte 0, sector 1 with 93 and sector 2 with 186. A sector read from the wrong
    // place therefore shows. The seed shifts the pattern to tell two sounds apart.
    for (size_t i = 0; i < length; ++i) bytes[i] = char((i + size_t(seed)) % 251);
    return bytes;
}

std::string ReadAll(CDataSound& content) {
    // The buffer starts as 0x55 and not as zero, so that silence the content fails to write is not
    // mistaken for silence it wrote.
    std::string out(size_t(content.GetNumSectors()) * 2352, '\x55');
    content.ReadFirstSectors(out.data(), content.GetNumSectors());
    return out;
}

// Fades off, so that the bytes come out as they are.
CDataSound* Content(MemorySound* sound, bool fades = false) {
    auto* content = new CDataSound(false);
    // The sound is handed over as a bare pointer. Tests that keep their own pointer to it use it
    // only while the content is alive.
    content->InspectSoundFile(sound);
    content->SetFadeIn(fades);
    content->SetFadeOut(fades);
    return content;
}

class SoundContentTest : public ContentsTest {
protected:
    // A sound file made by sox from a sine, in the scratch folder.
    std::string Sox(const std::string& name, const std::string& format, double seconds = 0.5) {
        // The status starts as a failure, and 2>&1 brings the error text of sox into the output,
        // which is printed when the check below fails.
        int status = -1;
        std::string out = RunCommand("sox -n " + format + " '" + Path(name) + "' synth " + std::to_string(seconds) +
                                         " sine 440 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
        return Path(name);
    }
};

// The sector count is the sound as stereo, rounded up to whole sectors, plus both silences. 7057
// bytes need 4 sectors; 1176 mono bytes become 2352 and fill one; two sectors of sound with
// silences of 3 and 2 make 7.
TEST(SoundSectors, SectorsSilencesAndMonoFollowTheSound) {
    struct Case {
        const char* what;
        size_t bytes;
        short channels;
        short before, after;
        long sectors;
    } cases[] = {
        {"whole sectors", 2352 * 3, 2, 0, 0, 3},
        {"one byte more", 2352 * 3 + 1, 2, 0, 0, 4},
        {"mono half sector", 1176, 1, 0, 0, 1},
        {"silences", 2352 * 2, 2, 3, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string sound = Counting(c.bytes);
        std::unique_ptr<CDataSound> content(Content(new MemorySound(sound, c.channels)));
        content->SetOffsets(c.before, c.after);
        // A wrong count has to end the test here, since the offsets below are worked out from the
        // expected length and would no longer fit the buffer.
        ASSERT_EQ(content->GetNumSectors(), c.sectors);
        std::string out = ReadAll(*content);
        const size_t lead = size_t(c.before) * 2352;
        EXPECT_EQ(out.substr(0, lead), std::string(lead, '\0'));
        // The length of the sound in the output: mono doubles, because each sample goes to both
        // channels.
        const size_t stereo = c.channels == 1 ? c.bytes * 2 : c.bytes;
        if (c.channels == 2) {
            EXPECT_TRUE(out.substr(lead, c.bytes) == sound);
        } else {
            // A mono sample at byte i lands at 2 * i for the left channel and at 2 * i + 2 for the
            // right: the one at byte 4 is found at 8 and 10 after the lead.
            for (size_t i = 0; i + 1 < c.bytes; i += 2) {
                ASSERT_EQ(out.substr(lead + 2 * i, 2), sound.substr(i, 2)) << i;
                ASSERT_EQ(out.substr(lead + 2 * i + 2, 2), sound.substr(i, 2)) << i;
            }
        }
        // What remains is the padding of the last sector together with the trailing silence. For
        // 7057 bytes in 4 sectors that is 9408 - 7057 = 2351 zero bytes.
        const size_t rest = out.size() - lead - stereo;
        EXPECT_EQ(out.substr(lead + stereo), std::string(rest, '\0'));
    }
}

TEST(SoundSectors, AnEmptyTrackIsFiveSecondsOfSilence) {
    CEmptyAudioTrack empty;
    // At 75 sectors a second, 300 sectors play for 4 seconds.
    ASSERT_EQ(empty.GetNumSectors(), 300);
    std::string out(300 * 2352, '\x55');
    EXPECT_EQ(empty.ReadFirstSectors(out.data(), 300), noErr);
    EXPECT_EQ(out, std::string(out.size(), '\0'));
    EXPECT_FALSE(empty.RequiresFSSpec(TFSSpec()));
    EXPECT_EQ(empty.GetMarkers(8, nullptr), 0);
}

// A sector holds 588 stereo frames, so the markers at 0, 500, 1176 and 5880 fall in sectors 0, 0,
// 2 and 10. The two in sector 0 are not returned; the one at the very end of the ten-sector sound
// is. The leading silence of 3 then moves the rest to 5 and 13.
TEST(SoundSectors, OffsetsAreClampedAndMarkersBecomeSectors) {
    auto* sound = new MemorySound(Counting(2352 * 10), 2);
    sound->fMarkers = {0, 500, 1176, 5880};
    std::unique_ptr<CDataSound> content(Content(sound));
    content->SetOffsets(-5, 200);
    EXPECT_EQ(content->GetLeadingSilence(), 0);
    EXPECT_EQ(content->GetTrailingSilence(), 99);
    content->SetOffsets(3, 0);
    unsigned long markers[8] = {};
    // With a null buffer the answer is the sound file's own count, 4, which can be more than the
    // filling call returns.
    EXPECT_EQ(content->GetMarkers(8, nullptr), 4);
    ASSERT_EQ(content->GetMarkers(8, markers), 2);
    EXPECT_EQ(markers[0], 2u + 3);
    EXPECT_EQ(markers[1], 10u + 3);
}

TEST(SoundSectors, SeekingIntoTheLeadingSilenceStartsAtTheSound) {
    auto* sound = new MemorySound(Counting(2352 * 4), 2);
    std::unique_ptr<CDataSound> content(Content(sound));
    content->SetOffsets(2, 0);
    // Sectors are counted from the start of the silence. Sector 1 lies within the two silent ones,
    // so the sound stands at its first byte; sector 4 is sector 2 of the sound, byte 4704.
    content->SeekTo(1);
    EXPECT_EQ(sound->fMark, 0u);
    content->SeekTo(4);
    EXPECT_EQ(sound->fMark, 2u * 2352);
}

TEST(SoundSectors, SwappedFilesComeOutMostSignificantByteFirst) {
    std::unique_ptr<CDataSound> content(Content(new MemorySound(std::string("\x01\x02\x03\x04", 4), 2, true)));
    std::string out = ReadAll(*content);
    EXPECT_EQ(out.substr(0, 4), std::string("\x02\x01\x04\x03", 4));
}

// The first sound has 4804 bytes, which leaves 7056 - 4804 = 2252 bytes free in its third sector.
// The join fills them with the start of the second sound, which then begins at its byte 2252 and
// has 4804 bytes of its own left.
TEST(SoundSectors, TwoTracksWithoutAGapRunIntoEachOther) {
    const std::string first = Counting(2352 * 2 + 100, 0), second = Counting(2352 * 3, 7);
    std::unique_ptr<CDataSound> a(Content(new MemorySound(first, 2)));
    std::unique_ptr<CDataSound> b(Content(new MemorySound(second, 2)));
    a->AdjustDABlocks(b.get());
    std::string outA = ReadAll(*a), outB = ReadAll(*b);
    ASSERT_EQ(a->GetNumSectors(), 3);
    EXPECT_TRUE(outA.substr(0, first.size()) == first);
    EXPECT_TRUE(outA.substr(first.size()) == second.substr(0, 2252));
    EXPECT_EQ(b->GetDataLength(), SInt32(second.size() - 2252));
    EXPECT_TRUE(outB.substr(0, second.size() - 2252) == second.substr(2252));
    // DoneWriting undoes the join: the second track starts at its first byte again and has its
    // full length.
    a->DoneWriting();
    b->DoneWriting();
    EXPECT_EQ(a->GetNumSectors(), 3);
    EXPECT_EQ(b->GetNumSectors(), 3);
    EXPECT_TRUE(ReadAll(*b).substr(0, second.size()) == second);
}

TEST(SoundSectors, ALoudStartFadesInAndTheJoinDoesNot) {
    std::string loud;
    // 1176 samples of full scale are 588 stereo frames, exactly one sector.
    for (int i = 0; i < 588 * 2; ++i) loud += std::string("\x7f\xff", 2);
    std::unique_ptr<CDataSound> content(Content(new MemorySound(loud, 2), true));
    std::string out = ReadAll(*content);
    auto sample = [&](size_t frame) { return SInt16(ReadBE16(out.data() + frame * 4)); };
    EXPECT_EQ(sample(0), 0);
    // 23169 is 32767 times the square root of one half, so frame 10 is at half power. By frame 30
    // the fade is over.
    EXPECT_NEAR(sample(10), 23169, 1);
    EXPECT_EQ(sample(30), 32767);

    std::unique_ptr<CDataSound> joined(Content(new MemorySound(loud, 2), true));
    joined->SetFadeIn(0);
    // The temporary string lives until the end of the whole expression, so the pointer into it is
    // still valid when the sample is read.
    EXPECT_EQ(SInt16(ReadBE16(ReadAll(*joined).data())), 32767);
}

TEST(SoundSectors, ADraggedRegionKeepsItsPlaceAndAShortFlavourIsRefused) {
    std::vector<UInt8> flavor(666, 0);
    WriteBE16(flavor.data() + 4, 1);
    // Offset 88 holds the region's start and offset 96 its length, both in bytes: 4704 bytes from
    // 2352 on give the two sectors expected below. The name at 122 is a Pascal string, its length
    // byte first.
    WriteBE32(flavor.data() + 88, 2352);
    WriteBE32(flavor.data() + 96, 2352 * 2);
    flavor[122] = 4;
    std::memcpy(flavor.data() + 123, "Take", 4);
    std::unique_ptr<CDataSound> content(Content(new MemorySound(Counting(2352 * 5), 2)));
    content->SetGyreDragFlavor(flavor.data(), long(flavor.size()));
    // The region must survive the end of a write; unlike a join, it is not undone here.
    content->DoneWriting();
    EXPECT_EQ(content->GetDataStart(), Int64(2352));
    EXPECT_EQ(content->GetNumSectors(), 2);
    EXPECT_EQ(Utf8(content->GetCDTextInfo(0)), "Take");

    // The older form ends before the UTF-16 name that another version asks for.
    WriteBE16(flavor.data() + 4, 2);
    try {
        // The vector still has 666 bytes, so the refusal must come from the length passed in.
        content->SetGyreDragFlavor(flavor.data(), 154);
        FAIL() << "read past the flavour";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
}

TEST_F(SoundContentTest, OnlySixteenBitSoundAt44100HzIsTaken) {
    struct Case {
        const char* name;
        const char* format;
        const char* refusal; // part of the message, or null when taken
    } cases[] = {
        {"mono.aiff", "-r 44100 -c 1 -b 16", nullptr},
        {"stereo.aiff", "-r 44100 -c 2 -b 16", nullptr},
        {"eight.aiff", "-r 44100 -c 2 -b 8", "16-bit"},
        {"deep.aiff", "-r 44100 -c 2 -b 24", "16-bit"},
        {"slow.aiff", "-r 22050 -c 2 -b 16", "16-bit"},
        {"surround.aiff", "-r 44100 -c 3 -b 16", "channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFSSpec file(Sox(c.name, c.format).c_str());
        CDataSound content(false);
        try {
            content.UseFSSpec(&file, nullptr);
            EXPECT_EQ(c.refusal, nullptr);
            // Half a second is 22050 frames or 88200 bytes, 37.5 sectors rounded up to 38. The
            // mono file gives the same, since it is played as stereo.
            EXPECT_EQ(content.GetNumSectors(), (22050 * 4 + 2351) / 2352);
        } catch (const LException& e) {
            // This must end the test when a file that should be taken is refused, because the
            // search below cannot work with a null text.
            ASSERT_NE(c.refusal, nullptr);
            EXPECT_EQ(e.GetErrorCode(), paramErr);
            EXPECT_NE(Utf8(e.GetMessage()).find(c.refusal), std::string::npos) << Utf8(e.GetMessage());
            EXPECT_NE(Utf8(e.GetMessage()).find(c.name), std::string::npos);
            // A refused file must not stay attached to the content.
            EXPECT_EQ(content.GetSoundFile(), nullptr);
        }
    }
}

// The track list shows a sound file's own icon; a content without a file,
// or a system without icons, has none.
TEST_F(SoundContentTest, AFileTrackShowsTheFilesIcon) {
    CDataSound empty(false);
    EXPECT_EQ(empty.GetTrackIconRef(), nullptr);
    TFSSpec file(Sox("icon.aiff", "-r 44100 -c 2 -b 16").c_str());
    CDataSound content(false);
    content.UseFSSpec(&file, nullptr);
    auto icon = static_cast<IconRef>(content.GetTrackIconRef());
    ASSERT_NE(icon, nullptr);
    // Both calls hand out a reference that the test releases itself, and both must name the same
    // icon.
    IconRef own = UTCLIconServices::GetFileIcon(file.GetFSSpec(), nullptr, true);
    EXPECT_EQ(icon, own);
    ReleaseIconRef(own);
    ReleaseIconRef(icon);
    // This static outlives the test, so it is set back to -1 below. The check between uses EXPECT,
    // which lets the test run on to that line even when it fails.
    UTCLIconServices::sHasIconServices = 0;
    EXPECT_EQ(content.GetTrackIconRef(), nullptr);
    UTCLIconServices::sHasIconServices = -1;
}

// A pause of 0 comes back as 5 while 150 stays, and a title of 70 characters comes back cut to 63.
// Neither adjustment marks the reopened content as changed.
TEST_F(SoundContentTest, TheRecordKeepsPauseTitleAndRegion) {
    TFSSpec file(Sox("song.aiff", "-r 44100 -c 2 -b 16").c_str());
    struct Case {
        long pause;
        long reopened;
        std::string title;
        std::string reopenedTitle;
    } cases[] = {
        {0, 5, "Short", "Short"},
        {150, 150, std::string(70, 'x'), std::string(63, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        TFSSpec document(Path("doc").c_str());
        {
            CDataSound content(false);
            content.UseFSSpec(&file, nullptr);
            content.SetTrackPause(c.pause);
            TCFString title(c.title.c_str());
            content.SetTrackTitle(&title);
            CKavorSaver saver(document);
            content.Save(saver, 1);
            EXPECT_EQ(saver.GetTrackConfigurationSize(1), CDataSound::kRecordSize);
            // The document is read back through its own path, so the saved file has to be put in
            // place before the block ends.
            saver.ExchangeFiles();
        }
        CResFile resources;
        resources.Specify(document);
        resources.Open(fsRdPerm);
        CKavorSaver reader(&resources, false);
        CDataSound reopened(false);
        EXPECT_TRUE(reopened.Open(reader, 1));
        EXPECT_EQ(reopened.GetTrackPause(), c.reopened);
        EXPECT_EQ(Utf8(reopened.GetCDTextInfo(0)), c.reopenedTitle);
        EXPECT_TRUE(reopened.RequiresFSSpec(file));
        EXPECT_FALSE(reopened.WasChanged());
        resources.DoClose(false);
    }
}

// Destroying a content made with true deletes its sound file. The folder goes too only when it is
// empty and lies in the temporary folder: a neighbouring file keeps the second one, and its place
// outside keeps the third.
TEST_F(SoundContentTest, AConvertedFileTakesOnlyItsOwnEmptyFolderAlong) {
    FSRef temporaryRef;
    ASSERT_EQ(FSFindFolder(kOnSystemDisk, kTemporaryFolderType, true, &temporaryRef), noErr);
    char text[1024];
    TFSSpec(temporaryRef).GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof text, text);
    const std::string temporary = text;
    struct Case {
        std::string folder;
        bool withNeighbour;
        bool folderGone;
    } cases[] = {
        {temporary + "/converted-empty", false, true},
        {temporary + "/converted-full", true, false},
        {Path("elsewhere"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        RunCommand("mkdir -p '" + c.folder + "'");
        if (c.withNeighbour) RunCommand("echo keep > '" + c.folder + "/other.txt'");
        RunCommand("sox -n -r 44100 -c 2 -b 16 '" + c.folder + "/sound.aiff' synth 0.1 sine 440");
        TFSSpec file((c.folder + "/sound.aiff").c_str());
        {
            // The inner block ends the content's life, so the clean-up has happened before the
            // disk is looked at.
            CDataSound content(true);
            content.UseFSSpec(&file, nullptr);
        }
        struct stat info;
        EXPECT_NE(stat((c.folder + "/sound.aiff").c_str(), &info), 0);
        // A stat that fails means the folder is gone.
        EXPECT_EQ(stat(c.folder.c_str(), &info) != 0, c.folderGone);
        if (c.withNeighbour) {
            EXPECT_EQ(stat((c.folder + "/other.txt").c_str(), &info), 0);
        }
        RunCommand("rm -rf '" + c.folder + "'");
    }
}

} // namespace
