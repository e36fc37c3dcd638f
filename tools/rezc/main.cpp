// rezc: compiles resource sources into one resource file.
//
//   rezc -o OUTPUT SOURCE...
//
// Every resource of every source goes into OUTPUT, written through a
// temporary file so that a failed run leaves no half-written output. A
// mistake is reported as "file:line: error: message" and nothing is written.
#include "RezError.h"
#include "RezParser.h"

#include "base/MacErrors.h"
#include "resources/ResourceForkCodec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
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

bool WriteOutput(const std::string& path, const std::vector<UInt8>& bytes) {
    std::filesystem::path target(path);
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temp, error);
            return false;
        }
    }
    std::filesystem::rename(temp, target, error);
    if (error)
        std::filesystem::remove(temp, error);
    return !error;
}

int Usage() {
    std::cerr << "usage: rezc -o OUTPUT SOURCE...\n";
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
