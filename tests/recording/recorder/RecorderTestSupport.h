// The base recorder on the emulated drive: a recorder whose inner state the
// tests may read and set, a track that keeps what it is asked to write, and
// a log of the alerts the user was shown.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/disc/tracks/CTrack.h"
#include "src/recording/CRecorder.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/recording/mmc/EmulatedRecorderTest.h"

#include <cstring>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

class TestRecorder : public CRecorder {
public:
    void Attach(DeviceRef device, bool tray = true) {
        tWriterDescription description;
        description.bytes[97] = tray ? 1 : 0;
        fDescription = description;
        fDevice = device;
    }
    using CRecorder::fBufferEstimate;
    using CRecorder::fBufferEstimateValid;
    using CRecorder::fBufferPacing;
    using CRecorder::fCanWriteDAO;
    using CRecorder::fCanWriteTAO;
    using CRecorder::fDAOFeatures;
    using CRecorder::fDataWritten;
    using CRecorder::fDescription;
    using CRecorder::fMinBlocksPerWriteCmd;
    using CRecorder::fNextWriteAddress;
    using CRecorder::fSectorBuffer;
    using CRecorder::fSenseASC;
    using CRecorder::fSenseASCQ;
    using CRecorder::fSenseKey;
    using CRecorder::fTAOFeatures;
    using CRecorder::fWaitDialogID;
    using CRecorder::fWriteSpeed;
    using CRecorder::SendWrite;

    // The capacity replies READ BUFFER CAPACITY gives, blank bytes first to
    // last; each asked once.
    short ReadBufferCapacity(long* bufferLength, long* blankLength) override {
        if (fBlankReplies.empty()) return CRecorder::ReadBufferCapacity(bufferLength, blankLength);
        ++fCapacityReads;
        *bufferLength = 1 << 20;
        *blankLength = fBlankReplies.front();
        if (fBlankReplies.size() > 1) fBlankReplies.erase(fBlankReplies.begin());
        return 0;
    }
    std::vector<long> fBlankReplies;
    int fCapacityReads = 0;
};

// Keeps the runs it is asked to write, and a copy of the first sector of each.
class SinkTrack : public CTrack {
public:
    SinkTrack(short type, short sectorSize) : CTrack(type, new TestContent(0, sectorSize)) {
        fSectorSize = sectorSize;
    }
    short GetSectorSize() override { return fSectorSize; }
    OSErr WriteSectors(char* buffer, long count) override {
        fRuns.push_back(count);
        fFirstSectors.emplace_back(buffer, size_t(fSectorSize));
        return fFailAt == long(fRuns.size()) ? OSErr(-36) : OSErr(0);
    }
    std::vector<long> fRuns;
    std::vector<std::string> fFirstSectors;
    long fFailAt = 0;
};

// Every alert and note shown.
class AlertLog : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest& alert, SInt16) override { fShown.push_back(alert); }
    std::vector<SInt16> IDs() const {
        std::vector<SInt16> ids;
        for (const AlertRequest& alert : fShown)
            ids.push_back(alert.alertID);
        return ids;
    }
    std::string Texts() const {
        std::string texts;
        for (const AlertRequest& alert : fShown)
            for (const std::string& text : alert.texts)
                texts += text + "\n";
        return texts;
    }
    std::vector<AlertRequest> fShown;
};

class RecorderTest : public EmulatedRecorderTest {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources),
                  noErr);
        SetInteractionObserver(&fAlerts);
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        if (fResources > 0) CloseResFile(fResources);
        EmulatedRecorderTest::TearDown();
    }
    // A drive with a disc that has spun up.
    void StartReadyDrive(MmcSimMedium medium = MmcSimMedium::CDR,
                         const std::vector<std::string>& faults = {}) {
        StartDrive(medium, faults);
        fClock.Advance(kMmcSimSpinUpNanos);
        fRecorder.Attach(fDevice);
        fDrive->ClearCommandLog();
    }
    void AddFault(const std::string& rule) {
        std::string error;
        ASSERT_TRUE(fDrive->Faults().AddRule(rule, &error)) << error;
    }
    // The opcodes the drive received since the last call.
    std::vector<UInt8> Opcodes() {
        std::vector<UInt8> opcodes;
        for (const std::vector<UInt8>& cdb : TakeLog())
            if (cdb[0] != 0x03) opcodes.push_back(cdb[0]);
        return opcodes;
    }

    short fResources = -1;
    AlertLog fAlerts;
    TestRecorder fRecorder;
};
