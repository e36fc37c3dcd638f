// A recorder of another machine, standing in for a drive: the ordinary
// write pipeline writes to it, and every block it writes goes on a queue
// that a client session sends to the server as the disc image. Its medium is
// what the server last reported.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/images/CDemoRecorder.h"
#include "src/images/sectors/USector.h"
#include "src/network/client/CSizzlevoireAddress.h"
#include "src/network/client/CSizzlevoireBufferQueue.h"

#include <memory>
#include <vector>

class CSizzlevoireExchanger;
class CSizzlevoireRecorderLink;

class CSizzlevoireRecorder : public CDemoRecorder {
public:
    // More queued buffers than this hold the writer back.
    static constexpr SInt32 kMostQueuedBuffers = 32;
    static constexpr long kTeardownSeconds = 10;
    static constexpr long kFreeSectorsWithoutUpload = 1073741823;

    explicit CSizzlevoireRecorder(const CSizzlevoireAddress* address);
    ~CSizzlevoireRecorder() override;

    CSizzlevoireAddress GetRemoteAddress() const { return fAddress; }
    void GetDescription(TCFString& name, TCFString& text) override;
    void CheckRecorderCapabilities() override;

    // Uploads the disc and has the server write it; afterwards Failed()
    // tells whether that went wrong, and GetFailure why.
    void Connect(CDisc* disc, CProgressIndicator* pane, const CSizzlevoireAddress* address,
                 CSizzlevoireExchanger* exchanger, const TCFString& userInfo, const LXSocketAddress& local,
                 const TCFString& password);
    bool Failed() const { return fFailed; }
    // The session's failure, 0 when it had none.
    SInt32 GetFailure(TCFString& message) const {
        message = fFailureText;
        return fFailure;
    }
    Int64 GetDataSize(CDisc* disc);

    // ---- recorder operations
    short Write(char* buffer, long count, short blockSize) override;
    short WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                    CProgressIndicator* progress) override;
    short RecordTrack(CTrack* track, long sectors) override;
    short WriteTrack(CTrack* track) override;
    short DAOPrepare(CDisc* disc, unsigned char closeDisc) override;
    short DAOWriteLeadIn(CDisc* disc) override;
    short DAOWriteLeadOut(CDisc*) override { return 0; }
    short DAORecordTrack(CTrack* track, long sectors) override;
    short FinishWriting(short tocType, unsigned char closeDisc) override;
    long GetMinBlocksPerWriteCmd() override { return 64; }
    long long GetSpeedMap() override { return 0x7FFFFFFFFFFFFFFFLL; }
    tMediaInfo GetMediaInfo() override;
    short TestUnitReady() override;
    short GetDiscStatus(bool& writable, bool& blank, bool& erasable) override;
    short GetFreeSpace(long* freeSectors) override;
    short GetMediaType() override;
    short Eject() override;
    short EjectSynchronous() override { return Eject(); }
    short CloseTray() override;

private:
    void TrayJob(SInt32 kind);
    std::vector<UInt8> BuildResourceFork(CDisc* disc);
    void NoteFailure();

    CSizzlevoireBufferQueue fQueue;
    std::unique_ptr<CSizzlevoireRecorderLink> fLink;
    SInt16 fBlockSize = 0;
    SInt16 fTrackCounter = 1;
    bool fFailed = false;
    tHeader fHeader = {0, 2, 0, 2};
    CSizzlevoireAddress fAddress;
    CSizzlevoireExchanger* fExchanger = nullptr;
    SInt64 fQueued = 0;
    SInt64 fSize = 0;
    SInt32 fFailure = 0;
    TCFString fFailureText;
};
