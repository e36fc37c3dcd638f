/*
 * Gives UriList::FilePaths lists as raw bytes and compares the paths it answers, decoded and in
 * the list's order, with those expected.
 */
#include "carbon/gtk/UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace std::string_literals;
using Paths = std::vector<std::string>;

// The length goes along with the pointer, so a zero byte inside a list reaches the parser instead
// of ending it.
Paths Parse(const std::string& list) { return UriList::FilePaths(list.data(), list.size()); }

TEST(UriListTest, EachLineIsTakenOnlyWhenItIsAWellFormedLocalFileUri) {
    char host[256] = {};
    // One byte less than the zeroed array is offered, so the name stays terminated even if it is
    // cut short.
    gethostname(host, sizeof host - 1);
    struct Case {
        const char* what;
        std::string list;
        Paths paths;
    };
    const Case cases[] = {
        {"CRLF lines in order", "file:///tmp/a\r\nfile:///tmp/b\r\n", {"/tmp/a", "/tmp/b"}},
        {"bare LF and no final line end", "file:///tmp/a\nfile:///tmp/b", {"/tmp/a", "/tmp/b"}},
        {"comments and empty lines", "# from the file manager\r\n\r\nfile:///tmp/a\r\n#file:///tmp/b\r\n", {"/tmp/a"}},
        {"escapes decoded", "file:///tmp/b%20c%2F%C3%A9\r\n", {"/tmp/b c/\xC3\xA9"}},
        {"localhost, this host and a single slash", "file://localhost/x\r\nfile://" + std::string(host) +
                                                        "/y\r\nFILE:/z\r\n",
         {"/x", "/y", "/z"}},
        {"other hosts refused", "file://elsewhere.example/x\r\nfile:///ok\r\n", {"/ok"}},
        {"other schemes refused", "http://example.com/a\r\nsmb://server/share\r\nfile:///ok\r\n", {"/ok"}},
        {"escape cut short", "file:///a%2\r\nfile:///b%\r\nfile:///ok\r\n", {"/ok"}},
        {"escape not hex", "file:///a%G0\r\nfile:///ok\r\n", {"/ok"}},
        {"escaped zero byte", "file:///a%00b\r\nfile:///ok\r\n", {"/ok"}},
        {"raw zero byte", "file:///a\0b\r\nfile:///ok\r\n"s, {"/ok"}},
        {"query or fragment", "file:///a?x=1\r\nfile:///b#top\r\nfile:///ok\r\n", {"/ok"}},
        {"relative or without path", "file:a\r\nfile://\r\nfile:///ok\r\n", {"/ok"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.list), c.paths) << c.what;
}

TEST(UriListTest, OnlyTheGivenBytesAreRead) {
    const std::string list = "file:///tmp/a\r\nfile:///tmp/bcd";
    // The second URI cut after "file:///tmp/b": the bytes beyond are not the list's.
    EXPECT_EQ(UriList::FilePaths(list.data(), list.size() - 2), (Paths{"/tmp/a", "/tmp/b"}));
    EXPECT_EQ(UriList::FilePaths(list.data(), 0), Paths{});
    // A null pointer gives no paths even when a length comes with it.
    EXPECT_EQ(UriList::FilePaths(nullptr, 5), Paths{});
}

} // namespace
