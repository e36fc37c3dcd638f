#include "FilesTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

FSRef ScratchFolder::Ref(const std::string& name) const {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(Path(name).c_str()),
                                       kFSPathMakeRefDoNotFollowLeafSymlink, &ref, nullptr),
              noErr)
        << name;
    return ref;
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

namespace {
// The interpreter itself, asked once: "python3" may be a launcher script
// that takes seconds to pick the interpreter each time.
const std::string& Python() {
    static const std::string python = [] {
        std::string found = RunCommand("python3 -c 'import sys; print(sys.executable)'");
        while (!found.empty() && found.back() == '\n')
            found.pop_back();
        return found.empty() || found.find('\'') != std::string::npos ? std::string("python3") : "'" + found + "'";
    }();
    return python;
}
} // namespace

std::string RunPython(const std::string& script, const std::vector<std::string>& args, int* status) {
    char path[] = "/tmp/kavor-files-test-script-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::string();
    if (write(fd, script.data(), script.size()) != ssize_t(script.size())) {
        close(fd);
        return std::string();
    }
    close(fd);
    std::string command = Python() + " " + path;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    std::string out = RunCommand(command, status);
    unlink(path);
    return out;
}
