#include "ResourceTestSupport.h"

#include "resources/ResourceForkCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include "tests/support/TestPaths.h"

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavor-res-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    fPath = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
}

std::vector<std::string> ScratchFolder::Leaves() const {
    std::vector<std::string> leaves;
    for (const auto& entry : std::filesystem::directory_iterator(fPath))
        leaves.push_back(entry.path().filename().string());
    std::sort(leaves.begin(), leaves.end());
    return leaves;
}

std::vector<UInt8> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<UInt8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ResourceItem Item(ResType type, SInt16 id, const std::string& data, const std::string& name,
                  UInt8 attributes) {
    ResourceItem item;
    item.type = type;
    item.id = id;
    item.name = name;
    item.attributes = attributes;
    item.data.assign(data.begin(), data.end());
    return item;
}

void WriteFork(const std::string& path, const ResourceForkModel& model) {
    std::vector<UInt8> bytes;
    ASSERT_EQ(ResourceForkCodec::Serialize(model, bytes), 0);
    WriteBytes(path, bytes);
}

std::string PythonListing(const std::string& path) {
    std::string command = std::string("python3 '") +
                          kavortest::SourceDir() + "/tests/platform/resources/read_rsrc.py' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "<python3 did not start>";
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

namespace {
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}
} // namespace

std::string ExpectedListing(const ResourceForkModel& model) {
    // The layout groups resources by type, types in order of first appearance.
    std::vector<ResType> types;
    for (const ResourceItem& item : model.items) {
        if (std::find(types.begin(), types.end(), item.type) == types.end())
            types.push_back(item.type);
    }
    std::ostringstream out;
    out << "map " << model.attributes << "\n";
    for (ResType type : types) {
        for (const ResourceItem& item : model.items) {
            if (item.type != type)
                continue;
            std::string code{char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
            out << Hex(code) << " " << item.id << " " << int(item.attributes) << " " << Hex(item.name) << " "
                << Hex(std::string(item.data.begin(), item.data.end())) << "\n";
        }
    }
    return out.str();
}
