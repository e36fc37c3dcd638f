// Every file of a Mac volume image as the public readers see it: its name
// and its data fork. sleuthkit reads HFS Plus (from a 512-byte block offset),
// hfsutils reads HFS. Names come back as the readers print them.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hfstest {

struct VolumeFile {
    std::string name, content;
};

inline std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// fls lists "r/r ID:\tpath" for each file; icat gives its data fork by ID.
inline std::vector<VolumeFile> HFSPlusFiles(const std::string& image, long offset, int* status = nullptr) {
    const std::string at = " -o " + std::to_string(offset) + " " + Quoted(image);
    std::string listing = RunCommand("timeout 20 fls -r -F -p" + at + " 2>&1", status);
    std::vector<VolumeFile> files;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        size_t colon = line.find(":\t");
        size_t space = line.rfind(' ', colon);
        // "r/r" or "-/r": whatever the entry's type, a regular file.
        if (line.compare(1, 3, "/r ") != 0 || colon == std::string::npos || space == std::string::npos) continue;
        // sleuthkit lists the volume's own special files as "$Name" in the root.
        std::string path = line.substr(colon + 2);
        if (path[0] == '$' && path.find('/') == std::string::npos) continue;
        std::string id = line.substr(space + 1, colon - space - 1);
        files.push_back({path, RunCommand("timeout 20 icat" + at + " " + id)});
    }
    return files;
}

// hls -1 -a lists the root folder's names one a line, hcopy -r copies one
// data fork out; HOME holds hfsutils' notion of the mounted volume.
inline std::vector<VolumeFile> HFSRootFiles(const std::string& image, const std::string& scratch) {
    const std::string env = "HOME=" + Quoted(scratch) + " ";
    std::vector<VolumeFile> files;
    if (!RunCommand(env + "timeout 20 hmount " + Quoted(image) + " >/dev/null 2>&1 && echo ok").size()) return files;
    std::istringstream lines(RunCommand(env + "timeout 20 hls -1 -a -F"));
    const std::string out = scratch + "/hcopy.out";
    for (std::string name; std::getline(lines, name);) {
        if (name.empty() || name.back() == ':') continue; // a folder
        if (name.back() == '*') name.pop_back();          // an application
        RunCommand("rm -f " + Quoted(out) + "; " + env + "timeout 20 hcopy -r " + Quoted(":" + name) + " " +
                   Quoted(out));
        std::ifstream in(out, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        files.push_back({name, content.str()});
    }
    RunCommand(env + "timeout 20 humount");
    return files;
}

// The contents of a set of files, sorted, to compare as a multiset: each as
// its size and a hash, so that a failure prints a short line.
inline std::vector<std::string> Contents(const std::vector<VolumeFile>& files) {
    std::vector<std::string> contents;
    for (const VolumeFile& file : files)
        contents.push_back(std::to_string(file.content.size()) + ":" +
                           std::to_string(std::hash<std::string>()(file.content)));
    std::sort(contents.begin(), contents.end());
    return contents;
}

// Every regular file under a folder an extractor filled.
inline std::vector<VolumeFile> ExtractedFiles(const std::string& folder) {
    std::vector<VolumeFile> files;
    std::istringstream lines(RunCommand("find " + Quoted(folder) + " -type f -print0 | tr '\\0' '\\n'"));
    for (std::string path; std::getline(lines, path);) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        files.push_back({path.substr(folder.size() + 1), content.str()});
    }
    return files;
}

// How many of the names are the same.
inline size_t RepeatedNames(const std::vector<VolumeFile>& files) {
    std::map<std::string, int> seen;
    size_t repeated = 0;
    for (const VolumeFile& file : files)
        if (seen[file.name]++) ++repeated;
    return repeated;
}

} // namespace hfstest
