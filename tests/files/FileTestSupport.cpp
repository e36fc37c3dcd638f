#include "FileTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

void FileTest::SetUp() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kavor-file-objects-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    char real[4096];
    ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
    fRoot = real;
    for (const char* name : {"TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        const char* value = getenv(name);
        fSavedEnvironment.emplace_back(name, value ? value : "");
    }
    setenv("TMPDIR", fRoot.c_str(), 1);
    setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
}

void FileTest::TearDown() {
    for (auto& [name, value] : fSavedEnvironment)
        value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
    if (!fRoot.empty()) RunCommand("chmod -R u+rwx '" + fRoot + "' && rm -rf '" + fRoot + "'");
}

std::string FileTest::Path(const std::string& name) const {
    return name.empty() ? fRoot : fRoot + "/" + name;
}

TFSSpec FileTest::Spec(const std::string& name) const {
    return TFSSpec(Path(name).c_str());
}

void FileTest::WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << content;
}

std::string FileTest::ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileTest::Exists(const std::string& name) const {
    struct stat st;
    return lstat(Path(name).c_str(), &st) == 0;
}

void FileTest::MakeFolder(const std::string& name) const {
    mkdir(Path(name).c_str(), 0755);
}

long long FileTest::Allocated(const std::string& name) const {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? (long long)st.st_blocks * 512 : -1;
}

std::string Text(const TCFString& string) {
    char buffer[4096];
    return string.UTF8(sizeof buffer - 1, buffer);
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
