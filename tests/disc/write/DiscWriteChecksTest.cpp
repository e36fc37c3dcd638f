// What the disc checks and sets around a write on a scripted recorder: raw
// data tracks a recorder cannot write, the medium's application code, the
// hard-disk cache a disc needs, the note of a disc written at once, and the
// medium read again after a session was added to a disc.
#include "tests/pipeline/PipelineTestSupport.h"
#include "tests/support/Utf8.h"

#include "carbon/events/Events.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/images/CDiskCache.h"
#include "src/recording/mmc/ApplicationCode.h"

#include <cstring>
#include <memory>

namespace {

using namespace pipetest;

// A recorder whose writer description and medium the test chooses, and that
// counts how often it is asked about its medium.
class CheckedRecorder : public ImageRecorder {
public:
    // Sets the whole of byte 111 in the writer description, not just one bit, so whatever the byte
    // held before is lost.
    void RefuseRawDataTracks(bool refuse) { fDescription.bytes[111] = refuse ? 0x01 : 0x00; }
    void SetBurnProof(bool has) { fHasBurnProof = has; }
    // The code is filled in even when an error is returned, so a row can pair a failing read with
    // a code that would otherwise be refused.
    short GetDiscApplicationCode(unsigned char* code) override {
        *code = fCode;
        return fCodeError;
    }
    tMediaInfo GetMediaInfo() override {
        ++fMediaInfoReads;
        return tMediaInfo();
    }
    // Reports success with a null table of contents: the tests need only the count, and the caller
    // has to cope with having no table.
    short GetTOC(CRecorderTOC*& toc) override {
        ++fTOCReads;
        toc = nullptr;
        return 0;
    }
    unsigned char fCode = 0;
    short fCodeError = 0;
    int fMediaInfoReads = 0;
    int fTOCReads = 0;
};

class HQPrefs : public TestPrefs {
public:
    Boolean GetUseHighQualityAudio() override { return fHQ; }
    bool fHQ = false;
};

// Keeps each prefix it is given, empty ones too, so a test can tell a prefix set to nothing from
// one that was never set.
class PrefixPane : public RecordingPane {
public:
    void SetPrefixString(const TCFString& prefix) override { fPrefixes.push_back(Utf8(prefix)); }
    std::vector<std::string> fPrefixes;
};

// A content that asks for the hard-disk cache.
class CachingContent : public SyntheticContent {
public:
    CachingContent() : SyntheticContent(100, 2048) { fNeedsHardDiskCache = true; }
};

class CachingAudio : public TestAudioContent {
public:
    CachingAudio() : TestAudioContent(300) { fNeedsHardDiskCache = true; }
};

// Puts its own recorder and preferences in place of those of the base fixture, so each test steers
// the write through fChecked and fHQPrefs. The members are shared by all rows of a test, which is
// why the loops set again whatever a row depends on.
class DiscWriteChecksTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        gRecorder = &fChecked;
        gPrefs = &fHQPrefs;
        // Far more room than the short test tracks need, so the size check stays out of the way
        // unless a test lowers it.
        fChecked.fFree = 400000;
        gApplicationCode = 0;
    }
    void TearDown() override {
        // Key states and the application code are global and would otherwise carry over into the
        // next test.
        KeyboardReleaseAllKeys();
        gApplicationCode = 0;
        PipelineTest::TearDown();
    }

    // The failure code of the call, 0 when it went through.
    template <typename Call> static SInt32 FailureOf(Call call) {
        try {
            call();
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return 0;
    }
    bool Told(short list, short item) { return fAlerts.AnyTextContains(Utf8(TCFString(list, item))); }

    // Options not named here are zero. The result is returned as it comes; unlike FailureOf,
    // nothing here catches an exception.
    short Write(CDisc& disc, CProgressIndicator* pane = nullptr, bool noDiscAtOnceNote = false) {
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.pane = pane;
        options.noDiscAtOnceNote = noDiscAtOnceNote;
        return CDiscWriteThread::WriteDisc(&disc, options);
    }

    CheckedRecorder fChecked;
    HQPrefs fHQPrefs;
};

TEST_F(DiscWriteChecksTest, RawDataTracksStopTheWriteOnARecorderThatCannotWriteThem) {
    enum Kind { kRawData, kRawAudio, kCooked };
    struct Case {
        bool refuses;
        Kind kind;
        SInt32 failure;
    };
    // Only raw data on a recorder that refuses it fails. Raw audio passes on the same recorder, so
    // the check must look at the kind of track and not just at its sector size.
    for (const Case& c : {Case{true, kRawData, 1}, Case{true, kRawAudio, 0}, Case{true, kCooked, 0},
                          Case{false, kRawData, 0}}) {
        fChecked.RefuseRawDataTracks(c.refuses);
        PipelineDisc disc;
        AddSyntheticTrack(disc, 100);
        if (c.kind == kRawAudio)
            disc.AddAudio(300);
        else
            AddSyntheticTrack(disc, 100, c.kind == kRawData ? 2352 : 2048, 2);
        // Alerts pile up over the rows, so each row counts only those added since this point.
        size_t before = fAlerts.Shown().size();
        EXPECT_EQ(FailureOf([&] { disc.CheckWritability(); }), c.failure) << c.refuses << c.kind;
        EXPECT_EQ(fAlerts.Shown().size() - before, c.failure ? 1u : 0u) << c.refuses << c.kind;
        if (c.failure) {
            EXPECT_TRUE(Told(224, 13));
            // The write's own checks make the same refusal.
            EXPECT_EQ(FailureOf([&] { disc.PrepareToWrite(); }), 1);
        }
    }
}

TEST_F(DiscWriteChecksTest, TheMediumsApplicationCodeGoesIntoTheWriteParameters) {
    struct Case {
        short error;
        unsigned char code;
        bool optionAndP;
        SInt32 failure;
        UInt8 chosen;
        short list, item;
    };
    // Codes 0 and 'A' pass silently. A failed read (-36) is told but does not stop the write, even
    // though the code is '?'. A '?' that was read properly stops it with code 1, unless Option and
    // P are held: then the same alert appears, but the write may go on with application code 1.
    for (const Case& c : {Case{0, 0, false, 0, 0, 0, 0}, Case{0, 'A', false, 0, 0, 0, 0},
                          Case{-36, '?', false, 0, 0, 202, 8}, Case{0, '?', false, 1, 0x55, 202, 18},
                          Case{0, '?', true, 0, 1, 202, 18}}) {
        fChecked.fCodeError = c.error;
        fChecked.fCode = c.code;
        KeyboardSetKeyDown(kVK_Option, c.optionAndP);
        KeyboardSetKeyDown(kVK_ANSI_P, c.optionAndP);
        // A start value that no successful row ends with. Rows that pass must replace it with 0 or
        // 1, while the refused row must leave it at 0x55.
        gApplicationCode = 0x55;
        PipelineDisc disc;
        size_t before = fAlerts.Shown().size();
        EXPECT_EQ(FailureOf([&] { disc.SetDiscApplicationCode(); }), c.failure) << int(c.code) << c.error;
        EXPECT_EQ(gApplicationCode, c.chosen) << int(c.code) << c.error;
        EXPECT_EQ(fAlerts.Shown().size() - before, c.list ? 1u : 0u) << int(c.code) << c.error;
        if (c.list) {
            EXPECT_TRUE(Told(c.list, c.item)) << c.item;
        }
    }
}

TEST_F(DiscWriteChecksTest, OnlyADiscThatNeedsItGetsAHardDiskCache) {
    struct Case {
        bool needs, audio, burnProof, burnProofOn, preferDAO;
        long maxItem; // 0: no cache
    };
    // Burn-proof recording replaces the cache only when the recorder has it and the preference is
    // on: with both the row expects none, with the recorder's alone a cache of 16384. Audio gets
    // the larger item size, 32768, only when disc-at-once is preferred.
    for (const Case& c : {Case{false, false, false, false, false, 0}, Case{true, false, false, false, false, 16384},
                          Case{true, false, true, true, false, 0}, Case{true, false, true, false, false, 16384},
                          Case{true, true, false, false, true, 32768}, Case{true, true, false, false, false, 16384}}) {
        fChecked.SetBurnProof(c.burnProof);
        fHQPrefs.fBurnProof = c.burnProofOn;
        CRecorder::cPreferDAO = c.preferDAO;
        // One track that may need the cache, after one that does not.
        PipelineDisc disc;
        if (c.audio) {
            disc.AddAudio(300);
            disc.AddTrack(new CCDDATrack(c.needs ? new CachingAudio : new TestAudioContent(300)), 32000);
        } else {
            AddSyntheticTrack(disc, 100);
            disc.AddTrack(new CXATrack(c.needs ? new CachingContent : new SyntheticContent(100, 2048)), 32000);
        }
        // The need depends on the contents alone. A disc can need a cache and still get none, as
        // in the burn-proof row.
        EXPECT_EQ(DiscRequiresHardDiscCache(&disc), c.needs);
        std::unique_ptr<CDiskCache> cache(CreateHardDiskCache(&disc));
        EXPECT_EQ(cache != nullptr, c.maxItem != 0) << c.needs << c.burnProof << c.burnProofOn;
        // The static pointer must follow the cache, null included. Since the third row expects
        // null after the second made a cache, destroying a cache has to clear the pointer too.
        EXPECT_EQ(CDiskCache::cDiskCache, cache.get());
        if (cache) {
            EXPECT_EQ(cache->GetMaxItemSize(), c.maxItem) << c.audio << c.preferDAO;
        }
    }
    // This static outlives the fixture, so it is put back for the tests that follow.
    CRecorder::cPreferDAO = false;
}

TEST_F(DiscWriteChecksTest, ADiscWrittenAtOnceSaysSoBeforeItsStatusTexts) {
    struct Case {
        bool atOnce, noNote, hq;
        short item; // 0: no prefix
    };
    // High-quality audio changes the note from item 23 to 27. The noNote option suppresses it, and
    // a disc not written at once has none.
    for (const Case& c : {Case{true, false, false, 23}, Case{true, false, true, 27}, Case{true, true, false, 0},
                          Case{false, false, false, 0}}) {
        fChecked.fDiscAtOnce = c.atOnce;
        fHQPrefs.fHQ = c.hq;
        PipelineDisc disc;
        AddSyntheticTrack(disc, 300);
        PrefixPane pane;
        EXPECT_EQ(Write(disc, &pane, c.noNote), 0);
        // The prefix is set exactly once per write, even when there is no note; it is then the
        // empty string.
        ASSERT_EQ(pane.fPrefixes.size(), 1u);
        EXPECT_EQ(pane.fPrefixes[0], c.item ? Utf8(TCFString(204, c.item)) : std::string())
            << c.atOnce << c.noNote << c.hq;
        // If the string resource were missing, both sides of the comparison above could be empty
        // and agree, so the text itself is checked as well.
        if (c.item) {
            EXPECT_FALSE(pane.fPrefixes[0].empty()) << "the note has a text";
        }
    }
}

TEST_F(DiscWriteChecksTest, TheMediumIsReadAgainAfterASessionWasAdded) {
    struct Case {
        bool reference, append, driveless;
        short recorderResult;
        int reads;
    };
    // Track by track: the recorder takes each track's own sectors, whatever the
    // earlier session adds to the disc's size.
    fChecked.fDiscAtOnce = false;
    // A second read happens only when all conditions hold: an earlier disc is referenced, the
    // session is appended to it, the recorder has a drive, and the write succeeds. Each later row
    // breaks one or more of these and expects no read.
    for (const Case& c : {Case{true, true, false, 0, 1}, Case{true, false, false, 0, 0}, Case{false, false, false, 0, 0},
                          Case{true, true, true, 0, 0}, Case{true, true, false, -5, 0}}) {
        fChecked.fMediaInfoReads = fChecked.fTOCReads = 0;
        fChecked.SetDriveless(c.driveless);
        fChecked.fResult = c.recorderResult;
        // Declared before the disc that refers to it, so it is destroyed after that disc.
        PipelineDisc earlier;
        AddSyntheticTrack(earlier, 100);
        PipelineDisc disc;
        AddSyntheticTrack(disc, 300);
        if (c.reference) disc.SetDiscReference(new TestReference(&earlier), c.append);
        // The result is ignored on purpose, since the row with -5 is meant to fail; only the read
        // counts matter here.
        Write(disc);
        EXPECT_EQ(fChecked.fMediaInfoReads, c.reads) << c.reference << c.append << c.driveless << c.recorderResult;
        EXPECT_EQ(fChecked.fTOCReads, c.reads) << c.reference << c.append << c.driveless << c.recorderResult;
    }
}

} // namespace

// A disc the size check refuses is written, closed, only when the user forced
// it; the refusal is not told again then.
TEST_F(DiscWriteChecksTest, ADiscTooBigForTheMediumIsWrittenClosedOnlyWhenForced) {
    // The track of 100 does not fit the 50 free, so the unforced pass must fail without reaching
    // the recorder. The write count is reset in each pass because both use the same recorder.
    for (bool forced : {false, true}) {
        PipelineDisc disc;
        AddSyntheticTrack(disc, 100);
        fChecked.fFree = 50;
        fChecked.fWrites = 0;
        disc.SetForceCloseDisc(forced);
        size_t before = fAlerts.Shown().size();
        short result = Write(disc);
        EXPECT_EQ(fChecked.fWrites, forced ? 1 : 0) << forced;
        if (forced) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(fChecked.fClosed);
            EXPECT_EQ(fAlerts.Shown().size(), before) << "no second size alert";
        } else {
            EXPECT_NE(result, 0);
        }
    }
}
