#include "FilesTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

void ScratchFolder::SetUp() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kavor-files-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    char real[4096];
    ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
    fRoot = real;
}

void ScratchFolder::TearDown() {
    if (!fRoot.empty()) RunCommand("chmod -R u+rwx '" + fRoot + "' && rm -rf '" + fRoot + "'");
}

std::string ScratchFolder::Path(const std::string& name) const {
    return name.empty() ? fRoot : fRoot + "/" + name;
}

FSRef ScratchFolder::Ref(const std::string& name) const {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(Path(name).c_str()),
                                       kFSPathMakeRefDoNotFollowLeafSymlink, &ref, nullptr),
              noErr)
        << name;
    return ref;
}

void ScratchFolder::WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << content;
}

std::string ScratchFolder::ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ScratchFolder::Exists(const std::string& name) const {
    struct stat st;
    return lstat(Path(name).c_str(), &st) == 0;
}

std::vector<UniChar> Units(const std::string& ascii) {
    return std::vector<UniChar>(ascii.begin(), ascii.end());
}

std::string NameOf(const HFSUniStr255& name) {
    std::string out;
    for (int i = 0; i < name.length; ++i)
        out += name.unicode[i] < 0x80 ? char(name.unicode[i]) : '?';
    return out;
}

std::string RunCommand(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args, int* status) {
    char path[] = "/tmp/kavor-files-test-script-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::string();
    if (write(fd, script.data(), script.size()) != ssize_t(script.size())) {
        close(fd);
        return std::string();
    }
    close(fd);
    std::string command = std::string("python3 ") + path;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    std::string out = RunCommand(command, status);
    unlink(path);
    return out;
}
