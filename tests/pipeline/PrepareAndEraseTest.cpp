// The checks before a write, and erasing a rewritable disc alone or before
// a write.
#include "tests/pipeline/PipelineTestSupport.h"

#include "src/disc/writing/CBlankDiscThread.h"
#include "src/disc/writing/CDiscWriteThread.h"

#include <cstring>

namespace {

using namespace pipetest;

class PrepareTest : public PipelineTest {
protected:
    void PrepareExpectingCancel(CDisc& disc) {
        try {
            disc.PrepareToWrite();
            ADD_FAILURE() << "the write was not cancelled";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), 1);
        }
    }
    size_t Notes() { return fAlerts.Shown().size(); }
};

TEST_F(PrepareTest, ADVDTakesASingleMode1TrackOnly) {
    fRecorder.fDVD = true;
    PipelineDisc two;
    AddSyntheticTrack(two, 100);
    AddSyntheticTrack(two, 100, 2048, 2);
    PrepareExpectingCancel(two);
    EXPECT_EQ(Notes(), 1u);

    PipelineDisc one;
    AddSyntheticTrack(one, 100);
    one.PrepareToWrite();
    EXPECT_EQ(Notes(), 1u);
}

TEST_F(PrepareTest, WhatTheRecorderCannotWriteIsToldOnceAndTheWriteGoesOn) {
    const unsigned char isrc[] = "\x0CUSABC1234567";
    struct Case {
        bool isrc, copyBit, upc;
        size_t notes;
    };
    for (const Case& c : {Case{true, true, true, 0}, Case{false, true, true, 1}, Case{true, false, true, 1},
                          Case{true, true, false, 1}, Case{false, false, false, 3}}) {
        fRecorder.fISRC = c.isrc;
        fRecorder.fCopyBit = c.copyBit;
        fRecorder.fUPC = c.upc;
        PipelineDisc disc;
        for (long n = 1; n <= 2; ++n) {
            CTrack* track = AddSyntheticTrack(disc, 100, 2048, n);
            track->SetISRC(isrc);
            track->SetCopyProhibited(false);
        }
        disc.SetUPC(reinterpret_cast<const unsigned char*>("\x0C"
                                                           "012345678905"));
        size_t before = Notes();
        disc.PrepareToWrite();
        EXPECT_EQ(Notes() - before, c.notes) << c.isrc << c.copyBit << c.upc;
    }
}

TEST_F(PrepareTest, TrackAtOnceWarnsOfPausesTheDriveWillNotKeep) {
    fRecorder.fDiscAtOnce = false;
    PipelineDisc disc;
    AddSyntheticTrack(disc, 100)->SetTrackPause(300);
    AddSyntheticTrack(disc, 100, 2048, 2)->SetTrackPause(300);
    disc.PrepareToWrite();
    EXPECT_EQ(Notes(), 1u);
}

TEST_F(PrepareTest, ARecorderThatRefusesTheDiscCancels) {
    fRecorder.fCanWriteDisc = false;
    PipelineDisc disc;
    AddSyntheticTrack(disc, 100);
    PrepareExpectingCancel(disc);
    EXPECT_EQ(Notes(), 0u);
}

class EraseTest : public PipelineTest {};

TEST_F(EraseTest, TheUserChoosesTheKindOrCancels) {
    struct Case {
        SInt16 item;
        bool chosen;
        unsigned char kind;
    };
    for (const Case& c : {Case{1, true, 0}, Case{2, false, 7}, Case{3, true, 1}}) {
        fUser.QueueAnswer(c.item);
        unsigned char kind = 7;
        EXPECT_EQ(CBlankDiscThread::AskForBlankingType(kind), c.chosen);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(EraseTest, ErasingRunsOnAThreadAndEjectsTheDisc) {
    struct Case {
        short answer;
        size_t notes;
    };
    for (const Case& c : {Case{0, 1}, Case{-5, 0}}) {
        fRecorder.fBlankResult = c.answer;
        RecordingPane pane;
        size_t before = fAlerts.Shown().size();
        EXPECT_EQ(CBlankDiscThread::BlankDisc(1, &pane), c.answer);
        EXPECT_TRUE(NoThreadLeft());
        EXPECT_EQ(fAlerts.Shown().size() - before, c.notes);
    }
    EXPECT_EQ(fRecorder.fBlankKinds, (std::vector<int>{1, 1}));
    EXPECT_EQ(fRecorder.fEjects, 2);
}

TEST_F(EraseTest, ARewritableDiscIsErasedBeforeItIsWritten) {
    struct Case {
        bool rewritable;
        short blankResult;
        short result;
        size_t blanks;
        bool written;
    };
    // A refused erase ends the write quietly with 1.
    for (const Case& c : {Case{true, 0, 0, 1, true}, Case{false, 0, 0, 0, true}, Case{true, -5, 1, 1, false}}) {
        fRecorder.fRewritable = c.rewritable;
        fRecorder.fBlankResult = c.blankResult;
        fRecorder.fBlankKinds.clear();
        fRecorder.fWrites = 0;
        PipelineDisc disc;
        AddSyntheticTrack(disc, 300);
        RecordingPane pane;
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.pane = &pane;
        options.eraseFirst = true;
        options.eraseKind = 1;
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), c.result);
        EXPECT_TRUE(NoThreadLeft());
        EXPECT_EQ(fRecorder.fBlankKinds.size(), c.blanks);
        EXPECT_EQ(fRecorder.fWrites == 1, c.written);
        if (c.blanks) {
            EXPECT_EQ(pane.fTotals.at(0), -1);
        }
    }
    EXPECT_TRUE(fAlerts.Shown().empty());
}

} // namespace
