// The multiplexer's data streams: bytes a frame cutter gives back come out
// again in the order they were read, before the rest.
#include "src/media/streams/CMuxerDataStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class TextStream : public CMuxerDataStream {
public:
    explicit TextStream(std::string text) : CMuxerDataStream(4), fText(std::move(text)) {}
    long ReadData(void* buffer, long& count) override {
        count = std::min<long>(count, long(fText.size() - fAt));
        fText.copy(static_cast<char*>(buffer), size_t(count), fAt);
        fAt += size_t(count);
        return 0;
    }

private:
    std::string fText;
    size_t fAt = 0;
};

std::string Get(CMuxerDataStream& stream, long count) {
    std::string out(size_t(count), '\0');
    stream.GetData(out.data(), count);
    out.resize(size_t(count));
    return out;
}

TEST(MuxerDataStream, GivenBackBytesComeOutBeforeTheRestInTheirOrder) {
    TextStream stream("0123456789");
    EXPECT_EQ(Get(stream, 4), "0123");
    stream.UngetData("123", 3);
    EXPECT_EQ(Get(stream, 2), "12");
    // Part of what was held is given back while the rest is still held.
    stream.UngetData("2", 1);
    EXPECT_EQ(Get(stream, 3), "234");
    stream.UngetData("34", 2);
    stream.UngetData("xy", 2); // given back after: read before them
    // Held bytes first, then at most a step's worth from the source.
    EXPECT_EQ(Get(stream, 10), "xy345678");
    EXPECT_EQ(Get(stream, 10), "9");
    EXPECT_EQ(Get(stream, 10), "");
}

} // namespace
