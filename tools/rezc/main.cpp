// rezc: compiles resource sources into one resource file.
//
//   rezc -o OUTPUT [--program-version X.Y[.Z]] SOURCE...
//
// Every resource of every source goes into OUTPUT, written through a
// temporary file so that a failed run leaves no half-written output. A
// mistake is reported as "file:line: error: message" and nothing is written.
#include "RezError.h"
#include "RezParser.h"
#include "RezScriptingBodies.h"

#include "base/MacErrors.h"
#include "resources/ResourceForkCodec.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string CodeText(ResType type) {
    return std::string{char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

ResourceForkModel Compile(const std::vector<std::string>& sources) {
    ResourceForkModel model;
    std::map<std::pair<ResType, SInt16>, std::string> seen;
    for (const std::string& source : sources) {
        for (RezResource& resource : RezParser::ParseFile(source)) {
            std::string here = resource.file + ":" + std::to_string(resource.line);
            auto key = std::make_pair(resource.item.type, resource.item.id);
            auto [at, added] = seen.emplace(key, here);
            if (!added)
                throw RezError(resource.file, resource.line,
                               "'" + CodeText(key.first) + "' " + std::to_string(key.second) +
                                   " is already defined at " + at->second);
            model.items.push_back(std::move(resource.item));
        }
    }
    return model;
}

// The whole of bytes to fd; false on any failure, a write of nothing included.
bool WriteAll(int fd, const std::vector<UInt8>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The temporary file gets a fresh name that nothing else holds (so a link
// planted in the output folder is never followed) and, once complete, takes
// the target's name in one step with the permissions any new file gets.
bool WriteOutput(const std::string& path, const std::vector<UInt8>& bytes) {
    std::filesystem::path target(path);
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    mode_t mask = umask(0);
    umask(mask);
    bool written = WriteAll(fd, bytes) && fchmod(fd, 0666 & ~mask) == 0;
    if (close(fd) != 0)
        written = false;
    if (!written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

int Usage() {
    std::cerr << "usage: rezc -o OUTPUT [--program-version X.Y[.Z]] SOURCE...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--program-version" && i + 1 < argc)
            RezScriptingBodies::SetProgramVersion(argv[++i]);
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            sources.push_back(arg);
    }
    if (output.empty() || sources.empty())
        return Usage();
    try {
        ResourceForkModel model = Compile(sources);
        std::vector<UInt8> bytes;
        OSErr err = ResourceForkCodec::Serialize(model, bytes);
        if (err != noErr) {
            std::cerr << output << ": error: the resources do not fit one resource file (" << err << ")\n";
            return 1;
        }
        if (!WriteOutput(output, bytes)) {
            std::cerr << output << ": error: cannot be written\n";
            return 1;
        }
    } catch (const RezError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
