/*
 * Sends and receives the protocol's lines and packs over a connection and deals with the errors
 * either side reports. ReadCommand and ReadPack each want one kind of frame, answer an unsuitable
 * one with an error line and give up after a limited number of frames. Frames are taken apart by
 * CSizzlevoireFrameReader, which calls back into ReadExactly for its bytes. The error texts and
 * the timeout are shared by all objects: a lock guards the texts, and the timeout is atomic.
 */
#include "src/network/protocol/CSizzlevoireIO.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/threads/LXDuration.h"
#include "src/network/protocol/USizzlevoireText.h"

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr short kGenericErrorItem = 15;
constexpr char kErrorPrefix[] = "ERROR ";

// Ties an error code to its index in sTexts, for sending, and to the item of its alert, for
// showing; alertItem 0 means it has no alert.
struct CodeItems {
    SInt32 code;
    short textItem;
    short alertItem;
};

// For example, 802 is sent with text 5, "refused", and has no alert, while 803 is sent with text 4
// and shown with alert 21.
constexpr CodeItems kCodes[] = {
    {801, 9, 26},  {802, 5, 0},  {803, 4, 21},  {804, 12, 29}, {805, 11, 28}, {806, 8, 0},  {807, 7, 24},
    {808, 8, 25},  {809, 5, 22}, {991, 2, 19},  {992, 3, 20},  {993, 1, 18},  {994, 10, 27}, {995, 6, 23},
};

// English texts until the application's own are read.
std::array<std::string, 16> sTexts = {"",
                                      "unexpected line",
                                      "pack where a line was expected",
                                      "line where a pack was expected",
                                      "the server refuses the session",
                                      "refused",
                                      "malformed argument",
                                      "no medium information",
                                      "not possible now",
                                      "not enough free disk space",
                                      "unknown job",
                                      "unknown command",
                                      "no password",
                                      "",
                                      "",
                                      "The other computer reported an error: ^0"};
std::mutex sTextsLock;
std::atomic<long> sTimeoutSeconds{120};

const CodeItems* Find(SInt32 code) {
    for (const CodeItems& each : kCodes)
        if (each.code == code) return &each;
    return nullptr;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// An unknown code gives 0, the empty entry of sTexts, so WriteError sends such a code without a
// text.
short CSizzlevoireIO::TextItemOf(SInt32 code) {
    const CodeItems* found = Find(code);
    return found ? found->textItem : 0;
}

// 0 stands for an unknown code as well as for one without an alert; PeerErrorEnds uses the generic
// message for both.
short CSizzlevoireIO::AlertItemOf(SInt32 code) {
    const CodeItems* found = Find(code);
    return found ? found->alertItem : 0;
}

void CSizzlevoireIO::LoadErrorTexts() {
    std::lock_guard<std::mutex> hold(sTextsLock);
    // Starts at 1 because entry 0 must stay empty for unknown codes. An empty application text
    // leaves the English one in place.
    for (short item = 1; item < short(sTexts.size()); ++item) {
        std::string text = USizzlevoireText::ToUTF8(TCFString(kErrorTexts, item));
        if (!text.empty()) sTexts[size_t(item)] = text;
    }
}

// A negative time becomes 0, which Deadline takes as no limit.
void CSizzlevoireIO::SetTimeout(long seconds) { sTimeoutSeconds = seconds < 0 ? 0 : seconds; }

long CSizzlevoireIO::GetTimeout() { return sTimeoutSeconds; }

// Worked out anew for each read or write, so the timeout limits a single call and not a whole
// exchange; a line read byte by byte gets the full time for each byte.
LXTimeStamp CSizzlevoireIO::Deadline() const {
    long seconds = sTimeoutSeconds;
    if (seconds == 0) return LXTimeStamp::sForever;
    return LXTimeStamp::CurrentTime() + LXDuration::Milliseconds(SInt64(seconds) * 1000);
}

void CSizzlevoireIO::WriteCommand(const TCFString& line) { WriteCommand(USizzlevoireText::ToUTF8(line)); }

void CSizzlevoireIO::WriteCommand(const std::string& line) {
    if (long(line.size()) > kLongestLineOut) ThrowException(LException(paramErr));
    if (line.empty()) return;
    std::string frame = line;
    // An LF or NUL inside the text would end the line early at the reader, so "a\nb" goes out as
    // "a_b". The comparison is unsigned because UTF-8 bytes from 0x80 up could count as negative
    // and be replaced too.
    for (char& c : frame)
        if (UInt8(c) < 0x20) c = '_';
    frame += '\n';
    if (!Write(frame.data(), long(frame.size()), nullptr, Deadline()))
        ThrowException(LException(kConnectionBroken));
}

void CSizzlevoireIO::WritePack(SInt32 type, const void* data, long length) {
    // The size field holds the length less one, so 0 cannot be expressed and 65536 just fits.
    if (type < 0 || type > 255 || length < 1 || length > CSizzlevoireFrameReader::kLongestPayload)
        ThrowException(LException(paramErr));
    std::vector<UInt8> frame(size_t(length) + 4);
    frame[0] = CSizzlevoireFrameReader::kPackMark;
    frame[1] = UInt8(type);
    // High byte first: 300 bytes are sent as 299, which is 0x01 0x2B.
    frame[2] = UInt8((length - 1) >> 8);
    frame[3] = UInt8(length - 1);
    std::memcpy(frame.data() + 4, data, size_t(length));
    if (!Write(frame.data(), long(frame.size()), nullptr, Deadline()))
        ThrowException(LException(kConnectionBroken));
}

void CSizzlevoireIO::WriteError(SInt32 code) {
    std::string text;
    {
        // The text is copied so that the lock is released before the write, which may wait until
        // its deadline.
        std::lock_guard<std::mutex> hold(sTextsLock);
        text = sTexts[size_t(TextItemOf(code))];
    }
    WriteCommand(kErrorPrefix + std::to_string(code) + " " + text);
}

void CSizzlevoireIO::ReadExactly(void* into, long size) {
    long got = 0;
    // Fewer bytes than asked for count as a broken connection, so callers never see a partly
    // filled buffer.
    if (!Read(into, size, &got, Deadline()) || got < size) ThrowException(LException(kConnectionBroken));
}

void CSizzlevoireIO::ReadCommandOrPack(std::string& line, UInt8* buffer, SInt32& type, long& length) {
    CSizzlevoireFrameReader::ReadFrame(*this, line, buffer, type, length);
}

std::string CSizzlevoireIO::ReadCommand(const std::string& prefix, int tries) {
    // An unwanted pack must still be read whole to reach the next frame, so there has to be room
    // for the largest.
    std::vector<UInt8> buffer(CSizzlevoireFrameReader::kLongestPayload);
    std::string line, lastError;
    for (int i = 0; i < tries; ++i) {
        SInt32 type = 0;
        long length = 0;
        ReadCommandOrPack(line, buffer.data(), type, length);
        if (type != CSizzlevoireFrameReader::kLineType) {
            WriteError(kPackNotLine);
            continue;
        }
        // With no prefix the first line is returned whatever it says, even an error line.
        if (prefix.empty()) return line;
        if (StartsWith(line, prefix)) return line.substr(prefix.size());
        if (StartsWith(line, kErrorPrefix)) {
            lastError = line;
            // An error line is not answered, or both sides could go on trading errors. It does use
            // up a try.
            continue;
        }
        // A later unexpected line outdates the peer's error; the caller then gets kProtocolError
        // unless another error line follows.
        lastError.clear();
        WriteError(kUnexpectedLine);
    }
    if (!lastError.empty()) PeerErrorEnds(lastError);
    ThrowException(LException(kProtocolError));
    // Only for a ThrowException of a subclass that would return.
    throw LException(kProtocolError);
}

void CSizzlevoireIO::PeerErrorEnds(const std::string& errorLine) {
    std::string rest = errorLine.substr(std::strlen(kErrorPrefix));
    // The number ends at the first character that is not a digit: "803 text" gives 803. Without a
    // number the code is 0, which has no alert.
    SInt32 code = SInt32(std::strtol(rest.c_str(), nullptr, 10));
    short alert = AlertItemOf(code);
    if (alert != 0) {
        ShowPeerError(code, alert);
        // The alert has already told the user, so the exception carries only kSilentCode.
        ThrowException(LException(kSilentCode));
    }
    std::string generic;
    {
        std::lock_guard<std::mutex> hold(sTextsLock);
        generic = sTexts[kGenericErrorItem];
    }
    // The rest of the error line replaces ^0, so "802 refused" gives "The other computer reported
    // an error: 802 refused" with the English text.
    TCFString message = USizzlevoireText::FromUTF8(generic).PlugParams(USizzlevoireText::FromUTF8(rest));
    ThrowException(LException(kPeerReportedError, message));
    throw LException(kPeerReportedError, message);
}

void CSizzlevoireIO::ReadPack(UInt8* buffer, SInt32& type, long& length) {
    std::string line;
    for (int i = 0; i < 5; ++i) {
        ReadCommandOrPack(line, buffer, type, length);
        if (type != CSizzlevoireFrameReader::kLineType) return;
        // Skipped without an answer, but counted as one of the five frames. Unlike in ReadCommand
        // the peer's text is not kept, so running out of tries ends in kProtocolError.
        if (StartsWith(line, kErrorPrefix)) continue;
        WriteError(kLineNotPack);
    }
    ThrowException(LException(kProtocolError));
}

void CSizzlevoireIO::ShowPeerError(SInt32 code, short alertItem) {
    // The alert shows the application's own text for the code, not the words the peer sent.
    TCFString text(kErrorTexts, alertItem);
    ErrorAlert(code, &text);
}
