// The MP3 reader's window over a file of known bytes: block-aligned reads,
// growing and limiting the buffer, the hidden trailer, uncached reads and
// seeking, and platform errors answered as codes.
#include "base/MacErrors.h"
#include "src/audio/mp3/TMP3_FileStream.h"
#include "src/foundation/core/LException.h"
#include "tests/audio/mp3/MP3Fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// 7 * offset alone would repeat every 256 bytes, and so in every 4096-byte block. The offset / 251
// term breaks that: offset 0 gives 0 and offset 4096 gives 16, so bytes from the wrong block are
// noticed.
UInt8 ByteAt(long offset) {
    return UInt8((offset * 7 + offset / 251) & 0xFF);
}

class MP3FileStream : public MP3Fixture {
protected:
    // Each call overwrites the same path and returns the file already open for reading. The caller
    // owns it and must keep it alive as long as a window uses it.
    std::unique_ptr<CBigFile> MakeFile(long length) {
        std::string bytes(size_t(length), '\0');
        for (long i = 0; i < length; ++i)
            bytes[size_t(i)] = char(ByteAt(i));
        std::string path = fRoot + "/window.bin";
        WriteAll(path, bytes);
        auto file = std::make_unique<CBigFile>(TFSSpec(path.c_str()), false);
        file->Open(fsRdPerm);
        return file;
    }

    // The unread bytes at the read position are the file's bytes at Tell.
    static void ExpectFileBytes(const TMP3_FileStream& window, long count) {
        const UInt8* bytes = window.DerefUChars(0);
        // Stops before a null pointer is read. An ASSERT here leaves just this helper, not the
        // case that called it.
        ASSERT_NE(bytes, nullptr);
        for (long i = 0; i < count; ++i)
            ASSERT_EQ(bytes[i], ByteAt(window.Tell() + i)) << "at " << window.Tell() + i;
    }
};

TEST_F(MP3FileStream, Cases) {
    struct Case {
        const char* name;
        long fileLength;
        std::function<void(TMP3_FileStream&)> check;
    };
    const Case cases[] = {
        {"a small request reads eight whole blocks", 100000,
         [](TMP3_FileStream& w) {
             EXPECT_EQ(w.RequestData(10, false, false), 10);
             // Eight blocks of 4096 bytes, the read size given to the window below.
             EXPECT_EQ(w.CurrentInBuffer(), 32768);
             ExpectFileBytes(w, 10);
         }},
        {"an exact read takes only what is asked", 100000,
         [](TMP3_FileStream& w) {
             w.Seek(100);
             // The third argument asks for an exact read: ten bytes from the unaligned offset 100
             // and nothing ahead.
             EXPECT_EQ(w.RequestData(10, false, true), 10);
             EXPECT_EQ(w.CurrentInBuffer(), 10);
             ExpectFileBytes(w, 10);
         }},
        {"reads end on a block boundary of the file", 100000,
         [](TMP3_FileStream& w) {
             w.Seek(5000);
             EXPECT_EQ(w.RequestData(10, false, false), 10);
             // Position 5000 lies inside a block, so the read is cut to finish on a multiple of
             // 4096 and the following ones can start aligned.
             EXPECT_EQ((w.Tell() + w.CurrentInBuffer()) % 4096, 0);
         }},
        {"a large request grows the buffer by doubling", 100000,
         [](TMP3_FileStream& w) {
             // The second argument allows growth: 32768 is too small for 40000 bytes, and one
             // doubling gives 65536.
             EXPECT_EQ(w.RequestData(40000, true, false), 40000);
             EXPECT_EQ(w.GetBufferSize(), 65536);
             ExpectFileBytes(w, 40000);
             EXPECT_EQ(w.LimitBuffer(32768), 32768);
             EXPECT_EQ(w.Tell(), 0);
             EXPECT_EQ(w.RequestData(32768, false, false), 32768);
             ExpectFileBytes(w, 32768);
         }},
        {"without growing a request gets at most the buffer", 100000,
         [](TMP3_FileStream& w) {
             EXPECT_EQ(w.RequestData(40000, false, false), 32768);
             EXPECT_EQ(w.GetBufferSize(), 32768);
         }},
        {"limiting keeps unread bytes that no longer fit for later", 100000,
         [](TMP3_FileStream& w) {
             w.RequestData(40000, true, false);
             w.FlushData(1000);
             // About 39000 or more bytes are unread at this point and 8192 of them fit. The rest
             // must be read again from the file, and the check over 20000 bytes would show a gap
             // at offset 9192.
             EXPECT_EQ(w.LimitBuffer(8192), 8192);
             EXPECT_EQ(w.Tell(), 1000);
             EXPECT_EQ(w.RequestData(20000, true, false), 20000);
             ExpectFileBytes(w, 20000);
         }},
        {"consuming past the buffer seeks", 100000,
         [](TMP3_FileStream& w) {
             w.RequestData(10, false, false);
             // More is consumed than the buffer holds. The whole count is still answered, and the
             // position moves past the buffered bytes, which are dropped.
             EXPECT_EQ(w.FlushData(50000), 50000);
             EXPECT_EQ(w.CurrentInBuffer(), 0);
             EXPECT_EQ(w.RequestData(4, false, false), 4);
             ExpectFileBytes(w, 4);
         }},
        {"a cut trailer is hidden from every request", 1000,
         [](TMP3_FileStream& w) {
             w.RequestData(1000, false, false);
             // 1000 - 128 = 872. Bytes of the trailer already in the buffer are hidden as well.
             EXPECT_EQ(w.CutFromEOF(128), 872);
             EXPECT_EQ(w.LeftTillEOF(), 872);
             EXPECT_EQ(w.CurrentInBuffer(), 872);
             w.Seek(800);
             EXPECT_EQ(w.RequestData(500, false, false), 72);
             // The answer is the visible length, not what is left after position 800. A negative
             // cut changes nothing, and one larger than the file leaves 0.
             EXPECT_EQ(w.CutFromEOF(-5), 872);
             EXPECT_EQ(w.CutFromEOF(5000), 0);
         }},
        {"an uncached read leaves the window as it was", 100000,
         [](TMP3_FileStream& w) {
             w.Seek(300);
             w.RequestData(10, false, false);
             long buffered = w.CurrentInBuffer();
             UInt8 last[128];
             EXPECT_EQ(w.ReadUncached(last, 100000 - 128, 128, false), 128);
             EXPECT_EQ(last[127], ByteAt(99999));
             EXPECT_EQ(w.Tell(), 300);
             EXPECT_EQ(w.CurrentInBuffer(), buffered);
             // Reading at the end of the file gives 0 bytes, while a negative offset is an error.
             EXPECT_EQ(w.ReadUncached(last, 100000, 10, false), 0);
             EXPECT_EQ(w.ReadUncached(last, -1, 10, false), -1);
             // Emptying the buffer forces the next request back to the file, which shows that the
             // uncached read did not disturb where the window goes on reading.
             w.FlushData(buffered);
             EXPECT_EQ(w.RequestData(10, false, false), 10);
             ExpectFileBytes(w, 10);
         }},
        {"seeking to the read position keeps the buffer", 100000,
         [](TMP3_FileStream& w) {
             w.RequestData(10, false, false);
             w.FlushData(5);
             EXPECT_EQ(w.Seek(5), 5);
             // 32768 - 5 bytes remain, since 5 already was the position. Moving to 7 drops the
             // buffer, even though that byte was in it.
             EXPECT_EQ(w.CurrentInBuffer(), 32763);
             EXPECT_EQ(w.Seek(7), 7);
             EXPECT_EQ(w.CurrentInBuffer(), 0);
             // Positions outside the file are pulled to its ends.
             EXPECT_EQ(w.Seek(200000), 100000);
             EXPECT_EQ(w.Seek(-3), 0);
         }},
        {"near the end the read stops at the file's end", 5000,
         [](TMP3_FileStream& w) {
             w.Seek(4990);
             EXPECT_EQ(w.RequestData(100, false, false), 10);
             ExpectFileBytes(w, 10);
             w.FlushData(10);
             // With nothing unread there is no byte to point at, so the answer is null.
             EXPECT_EQ(w.DerefUChars(0), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window works on the bare pointer, so the file is declared first and destroyed last.
        auto file = MakeFile(c.fileLength);
        TMP3_FileStream window(file.get(), 32768, 4096, 8, false);
        EXPECT_EQ(window.GetFileLength(), c.fileLength);
        c.check(window);
    }
}

// A file whose reads and positioning fail with a platform code.
class FailingFile : public CBigFile {
public:
    // The length is believable and SetMark does nothing, so requests get as far as ReadSome, where
    // the exception is thrown.
    FailingFile() : CBigFile(false, false) {}
    Int64 GetLength() override { return 100000; }
    void SetMark(Int64) override {}
    void ReadSome(void*, long) override { LException::Throw(ioErr); }
};

TEST_F(MP3FileStream, PlatformErrorsAreAnsweredAndMoveNothing) {
    FailingFile file;
    TMP3_FileStream window(&file, 32768, 4096, 8, false);
    // The exception must not leave the window: its code comes back in place of a byte count. ioErr
    // is negative, so the two cannot be confused.
    EXPECT_EQ(window.RequestData(10, false, false), ioErr);
    EXPECT_EQ(window.Tell(), 0);
    EXPECT_EQ(window.CurrentInBuffer(), 0);
    char out[16];
    EXPECT_EQ(window.ReadUncached(out, 10, 16, false), ioErr);
    EXPECT_EQ(window.Tell(), 0);
}

}  // namespace
