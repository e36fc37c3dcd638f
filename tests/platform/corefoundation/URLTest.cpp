#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

std::string Path(CFURLRef url) {
    CFHolder<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    return Text(path);
}

CFURLRef URLWithPath(const char* path, bool isDirectory) {
    CFHolder<CFStringRef> text(MakeUTF8(path));
    return CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, isDirectory);
}

CFURLRef URLWithString(const char* text) {
    CFHolder<CFStringRef> string(MakeUTF8(text));
    return CFURLCreateWithString(nullptr, string, nullptr);
}

}  // namespace

TEST(CFURL, FromAPathAndBack) {
    CFHolder<CFURLRef> url(URLWithPath("/tmp/My Disc/B\xC3\xBC" "cher 100%.iso", false));
    ASSERT_NE(url.get(), nullptr);
    EXPECT_EQ(Text(CFURLGetString(url)), "file:///tmp/My%20Disc/B%C3%BCcher%20100%25.iso");
    EXPECT_EQ(Path(url), "/tmp/My Disc/B\xC3\xBC" "cher 100%.iso");
    EXPECT_FALSE(CFURLHasDirectoryPath(url));
    UInt8 buffer[256];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "/tmp/My Disc/B\xC3\xBC" "cher 100%.iso");
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, buffer, 10));
    CFHolder<CFStringRef> scheme(CFURLCopyScheme(url));
    EXPECT_EQ(Text(scheme), "file");
}

TEST(CFURL, DirectoriesAndTrailingSlashes) {
    CFHolder<CFURLRef> folder(URLWithPath("/tmp/folder", true));
    EXPECT_EQ(Text(CFURLGetString(folder)), "file:///tmp/folder/");
    EXPECT_TRUE(CFURLHasDirectoryPath(folder));
    EXPECT_EQ(Path(folder), "/tmp/folder");
    CFHolder<CFURLRef> root(URLWithPath("/", true));
    EXPECT_EQ(Text(CFURLGetString(root)), "file:///");
    EXPECT_EQ(Path(root), "/");
    CFHolder<CFURLRef> doubled(URLWithPath("/tmp//a/", false));
    EXPECT_EQ(Path(doubled), "/tmp/a");
    EXPECT_TRUE(CFURLHasDirectoryPath(doubled));
}

TEST(CFURL, RelativePathsUseTheCurrentFolder) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    CFHolder<CFURLRef> url(URLWithPath("some file", false));
    EXPECT_EQ(Path(url), std::string(cwd) + "/some file");
}

TEST(CFURL, PathComponentsAndExtensions) {
    CFHolder<CFURLRef> url(URLWithPath("/Volumes/Disc/track.01.aiff", false));
    CFHolder<CFStringRef> last(CFURLCopyLastPathComponent(url));
    EXPECT_EQ(Text(last), "track.01.aiff");
    CFHolder<CFStringRef> extension(CFURLCopyPathExtension(url));
    EXPECT_EQ(Text(extension), "aiff");
    CFHolder<CFURLRef> bare(CFURLCreateCopyDeletingPathExtension(nullptr, url));
    EXPECT_EQ(Path(bare), "/Volumes/Disc/track.01");
    CFHolder<CFURLRef> wav(CFURLCreateCopyAppendingPathExtension(nullptr, bare, CFSTR("wav")));
    EXPECT_EQ(Path(wav), "/Volumes/Disc/track.01.wav");
    CFHolder<CFURLRef> parent(CFURLCreateCopyDeletingLastPathComponent(nullptr, url));
    EXPECT_EQ(Path(parent), "/Volumes/Disc");
    EXPECT_TRUE(CFURLHasDirectoryPath(parent));
    CFHolder<CFURLRef> child(CFURLCreateCopyAppendingPathComponent(nullptr, parent, CFSTR("Video TS"), true));
    EXPECT_EQ(Text(CFURLGetString(child)), "file:///Volumes/Disc/Video%20TS/");
    CFHolder<CFURLRef> hidden(URLWithPath("/home/.profile", false));
    EXPECT_EQ(CFURLCopyPathExtension(hidden), nullptr);
    CFHolder<CFURLRef> root(URLWithPath("/", true));
    CFHolder<CFStringRef> rootName(CFURLCopyLastPathComponent(root));
    EXPECT_EQ(Text(rootName), "/");
    CFHolder<CFURLRef> top(CFURLCreateCopyDeletingLastPathComponent(nullptr, root));
    EXPECT_EQ(Path(top), "/");
}

TEST(CFURL, FileURLStringsArePercentDecoded) {
    CFHolder<CFURLRef> url(URLWithString("file:///tmp/a%20b/c%C3%A9.txt"));
    ASSERT_NE(url.get(), nullptr);
    EXPECT_EQ(Path(url), "/tmp/a b/c\xC3\xA9.txt");
    CFHolder<CFURLRef> host(URLWithString("file://localhost/etc/hosts"));
    EXPECT_EQ(Path(host), "/etc/hosts");
    CFHolder<CFURLRef> dots(URLWithString("file:///a/b/../c/./d/"));
    EXPECT_EQ(Path(dots), "/a/c/d");
    EXPECT_TRUE(CFURLHasDirectoryPath(dots));
}

TEST(CFURL, MalformedStringsAreRejected) {
    EXPECT_EQ(URLWithString("file:///tmp/%zz"), nullptr);
    EXPECT_EQ(URLWithString("file:///tmp/%4"), nullptr);
    EXPECT_EQ(URLWithString("file:///tmp/end%"), nullptr);
    EXPECT_EQ(URLWithString("file:///with space"), nullptr);
    EXPECT_EQ(URLWithString("file:///caf\xC3\xA9"), nullptr);
    EXPECT_EQ(URLWithString("file:///etc/passwd%00.txt"), nullptr);
    EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
}

TEST(CFURL, OtherSchemesKeepTheirText) {
    CFHolder<CFURLRef> web(URLWithString("http://user@example.com:8080/dir/page.html?q=1"));
    ASSERT_NE(web.get(), nullptr);
    EXPECT_EQ(Text(CFURLGetString(web)), "http://user@example.com:8080/dir/page.html?q=1");
    EXPECT_EQ(CFURLCopyFileSystemPath(web, kCFURLPOSIXPathStyle), nullptr);
    CFHolder<CFStringRef> host(CFURLCopyHostName(web));
    EXPECT_EQ(Text(host), "example.com");
    CFHolder<CFStringRef> path(CFURLCopyPath(web));
    EXPECT_EQ(Text(path), "/dir/page.html");
    CFHolder<CFStringRef> last(CFURLCopyLastPathComponent(web));
    EXPECT_EQ(Text(last), "page.html");
    CFHolder<CFURLRef> relative(CFURLCreateWithString(nullptr, CFSTR("other.html"), web));
    EXPECT_EQ(Text(CFURLGetString(relative)), "http://user@example.com:8080/dir/other.html");
}

TEST(CFURL, RelativeStringsAgainstAFileBase) {
    CFHolder<CFURLRef> base(URLWithPath("/srv/discs", true));
    CFHolder<CFURLRef> child(CFURLCreateWithString(nullptr, CFSTR("images/one%20a.iso"), base));
    EXPECT_EQ(Path(child), "/srv/discs/images/one a.iso");
    CFHolder<CFURLRef> up(CFURLCreateWithString(nullptr, CFSTR("../x"), base));
    EXPECT_EQ(Path(up), "/srv/x");
}

TEST(CFURL, FileSystemRepresentationRoundTrip) {
    const char path[] = "/tmp/raw name";
    CFHolder<CFURLRef> url(
        CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path), sizeof path - 1, false));
    EXPECT_EQ(Path(url), "/tmp/raw name");
    CFHolder<CFURLRef> same(URLWithPath("/tmp/raw name", false));
    EXPECT_TRUE(CFEqual(url, same));
    EXPECT_EQ(CFHash(url), CFHash(same));
    CFHolder<CFURLRef> tmp(URLWithPath("/tmp", true));
    EXPECT_TRUE(CFURLResourceIsReachable(tmp, nullptr));
    CFHolder<CFURLRef> missing(URLWithPath("/no/such/file/here", false));
    EXPECT_FALSE(CFURLResourceIsReachable(missing, nullptr));
}

TEST(CFURL, PercentEscapesBothWays) {
    CFHolder<CFStringRef> decoded(
        CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("a%20b%2Fc%C3%A9"), CFSTR("")));
    EXPECT_EQ(Text(decoded), "a b/c\xC3\xA9");
    CFHolder<CFStringRef> keep(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("a%20b%2Fc"), CFSTR("/")));
    EXPECT_EQ(Text(keep), "a b%2Fc");
    CFHolder<CFStringRef> none(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("a%20b"), nullptr));
    EXPECT_EQ(Text(none), "a%20b");
    EXPECT_EQ(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("bad%2"), CFSTR("")), nullptr);
    EXPECT_EQ(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("bad%g0"), CFSTR("")), nullptr);
    EXPECT_EQ(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("notutf8%FF"), CFSTR("")), nullptr);

    CFHolder<CFStringRef> plain(MakeUTF8("a b/c\xC3\xA9?&"));
    CFHolder<CFStringRef> escaped(
        CFURLCreateStringByAddingPercentEscapes(nullptr, plain, nullptr, CFSTR("&"), kCFStringEncodingUTF8));
    EXPECT_EQ(Text(escaped), "a%20b/c%C3%A9?%26");
    CFHolder<CFStringRef> kept(
        CFURLCreateStringByAddingPercentEscapes(nullptr, plain, CFSTR(" "), nullptr, kCFStringEncodingUTF8));
    EXPECT_EQ(Text(kept), "a b/c%C3%A9?&");
}
