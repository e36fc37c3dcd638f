// Shared helpers of the resource tests: scratch folders, forks as files and
// the independent Python reader.
#pragma once

#include "resources/ResourceForkModel.h"

#include <filesystem>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string Path(const std::string& leaf) const { return (fPath / leaf).string(); }
    std::vector<std::string> Leaves() const;

private:
    std::filesystem::path fPath;
};

std::vector<UInt8> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<UInt8>& bytes);

ResourceItem Item(ResType type, SInt16 id, const std::string& data, const std::string& name = "",
                  UInt8 attributes = 0);

// Writes the fork of the model to path.
void WriteFork(const std::string& path, const ResourceForkModel& model);

// What read_rsrc.py prints for a fork file; what it should print for a model.
std::string PythonListing(const std::string& path);
std::string ExpectedListing(const ResourceForkModel& model);
