// The session thread of either end of a network recording session: writes
// and reads the protocol's lines and packs on its one socket, answers frames
// of the wrong kind with numbered error lines and turns a peer's error line
// into a local failure. Every read and write has a deadline (the session
// time-out), so a peer that stalls cannot hold a session for ever.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/threads/LXSocketThread.h"
#include "src/network/protocol/CSizzlevoireFrameReader.h"

#include <atomic>
#include <string>

class CSizzlevoireIO : public LXSocketIOThread, private CSizzlevoireFrameReader::Source {
public:
    // Codes of the service.
    static constexpr SInt32 kPeerReportedError = -47121;
    static constexpr SInt32 kWrongPassword = -47122;
    static constexpr SInt32 kProtocolError = -47123;
    static constexpr SInt32 kSilentCode = 1;
    // The longest line text that goes out, in UTF-8 bytes.
    static constexpr long kLongestLineOut = 65530;

    // The numbered error lines of the wire, with the item of the string
    // list 8121 that the line carries.
    enum ErrorCode : SInt32 {
        kNoDiskSpace = 801,
        kAuthFailed = 802,
        kRefused = 803,
        kNoPassword = 804,
        kUnknownCommand = 805,
        kJobExists = 806,
        kNoMediaInfo = 807,
        kRecorderFixed = 808,
        kUserInfoRefused = 809,
        kPackNotLine = 991,
        kLineNotPack = 992,
        kUnexpectedLine = 993,
        kUnknownJob = 994,
        kBadArgument = 995
    };
    static constexpr short kErrorTexts = 8121;
    static short TextItemOf(SInt32 code);
    // The alert item a receiver shows for the code; 0 for the generic one.
    static short AlertItemOf(SInt32 code);
    // The texts the error lines carry, read once on the main thread.
    static void LoadErrorTexts();
    // Seconds any one frame may take to arrive or leave; 0 waits for ever.
    static void SetTimeout(long seconds);
    static long GetTimeout();

    using LXSocketIOThread::LXSocketIOThread;

    // An empty line writes nothing; a line of 65531 bytes or more throws -50.
    void WriteCommand(const std::string& line);
    void WriteCommand(const TCFString& line);
    // Throws -50 unless the type is 0..255 and the length 1..65536.
    void WritePack(SInt32 type, const void* data, long length);
    void WriteError(SInt32 code);
    void ReadCommandOrPack(std::string& line, UInt8* buffer, SInt32& type, long& length);
    // The rest of the first line that begins with prefix, within tries.
    std::string ReadCommand(const std::string& prefix, int tries);
    void ReadPack(UInt8* buffer, SInt32& type, long& length);

    // What the monitor and the synchronizer read from other threads.
    SInt64 GetTransferred() const { return fTransferred.load(); }
    SInt64 GetTotal() const { return fTotal.load(); }
    bool IsInProgress() const { return fInProgress.load(); }

protected:
    // A peer's error line that has an alert of its own; the server shows
    // nothing for what a peer says.
    virtual void ShowPeerError(SInt32 code, short alertItem);

    std::atomic<SInt64> fTransferred{0};
    std::atomic<SInt64> fTotal{0};
    std::atomic<bool> fInProgress{false};

private:
    void ReadExactly(void* into, long size) override;
    [[noreturn]] void PeerErrorEnds(const std::string& errorLine);
    LXTimeStamp Deadline() const;
};
