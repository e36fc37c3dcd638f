// A check of an HFS or HFS Plus volume's catalog file threads: every file
// record that says it has a file ID (flag 0x02) has a thread record keyed by
// its file ID that names its folder and its name, and every file thread
// belongs to such a file. Read from the image's own volume header and B-tree.
#pragma once

#include "base/Endian.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hfstest {

struct CatalogThreads {
    // Files by ID: their key (folder, and name bytes: UTF-16BE for HFS Plus,
    // Mac Roman for HFS) and flags.
    struct File {
        UInt32 parentID = 0;
        std::string name;
        UInt16 flags = 0;
    };
    std::map<UInt32, File> files;
    // File threads by the file ID they are keyed by.
    std::map<UInt32, File> threads;
    std::string error;
};

// The catalog fork of the volume whose header lies at header: HFS Plus
// ("H+", eight extents of 32-bit fields) or HFS ("BD", three of 16 bits).
inline std::string CatalogFork(const std::string& image, size_t volumeOffset, bool& plus,
                               std::string& error) {
    auto bytes = reinterpret_cast<const UInt8*>(image.data());
    const size_t header = volumeOffset + 1024;
    if (image.size() < header + 512) {
        error = "no volume header";
        return {};
    }
    plus = image.compare(header, 2, "H+") == 0;
    if (!plus && image.compare(header, 2, "BD") != 0) {
        error = "no HFS or HFS Plus volume header";
        return {};
    }
    const UInt32 blockSize = ReadBE32(bytes + header + (plus ? 40 : 20));
    const size_t firstBlock = volumeOffset + (plus ? 0 : size_t(ReadBE16(bytes + header + 28)) * 512);
    std::string catalog;
    for (int i = 0; i < (plus ? 8 : 3); ++i) {
        const UInt8* extent = bytes + header + (plus ? 272 + 16 + i * 8 : 150 + i * 4);
        const size_t start = firstBlock + size_t(plus ? ReadBE32(extent) : ReadBE16(extent)) * blockSize;
        const size_t length = size_t(plus ? ReadBE32(extent + 4) : ReadBE16(extent + 2)) * blockSize;
        if (length == 0) break;
        if (start + length > image.size()) {
            error = "catalog extent past the image";
            return {};
        }
        catalog.append(image, start, length);
    }
    return catalog;
}

inline CatalogThreads ReadCatalogThreads(const std::string& image, size_t volumeOffset = 0) {
    CatalogThreads out;
    bool plus = false;
    const std::string catalog = CatalogFork(image, volumeOffset, plus, out.error);
    if (!out.error.empty()) return out;
    auto node = reinterpret_cast<const UInt8*>(catalog.data());
    if (catalog.size() < 512) {
        out.error = "no catalog";
        return out;
    }
    const UInt16 nodeSize = ReadBE16(node + 14 + 18);
    UInt32 leaf = ReadBE32(node + 14 + 10);
    for (int guard = 0; leaf != 0 && guard < 100000; ++guard) {
        if ((size_t(leaf) + 1) * nodeSize > catalog.size()) {
            out.error = "leaf past the catalog";
            return out;
        }
        const UInt8* n = node + size_t(leaf) * nodeSize;
        const UInt16 records = ReadBE16(n + 10);
        for (UInt16 r = 0; r < records; ++r) {
            const UInt8* key = n + ReadBE16(n + nodeSize - 2 * (r + 1));
            if (plus) {
                const UInt32 parentID = ReadBE32(key + 2);
                const std::string keyName(reinterpret_cast<const char*>(key + 8),
                                          2 * size_t(ReadBE16(key + 6)));
                const UInt8* data = key + 2 + ReadBE16(key);
                const UInt16 type = ReadBE16(data);
                if (type == 2) {
                    out.files[ReadBE32(data + 8)] = {parentID, keyName, ReadBE16(data + 2)};
                } else if (type == 4) {
                    const std::string name(reinterpret_cast<const char*>(data + 10),
                                           2 * size_t(ReadBE16(data + 8)));
                    out.threads[parentID] = {ReadBE32(data + 4), name, 0};
                }
            } else {
                // HFS: a byte of key length, a reserved byte, the folder and a
                // Pascal name; the record starts on an even offset.
                const UInt32 parentID = ReadBE32(key + 2);
                const std::string keyName(reinterpret_cast<const char*>(key + 7), key[6]);
                const UInt8* data = key + ((1 + key[0] + 1) & ~1);
                if (data[0] == 2) {
                    out.files[ReadBE32(data + 20)] = {parentID, keyName, data[2]};
                } else if (data[0] == 4) {
                    out.threads[parentID] = {ReadBE32(data + 10),
                                             std::string(reinterpret_cast<const char*>(data + 15), data[14]),
                                             0};
                }
            }
        }
        leaf = ReadBE32(n);
    }
    return out;
}

// Empty when the threads and the files agree; else what is wrong.
inline std::string CheckFileThreads(const CatalogThreads& catalog) {
    if (!catalog.error.empty()) return catalog.error;
    std::string faults;
    for (const auto& [id, file] : catalog.files) {
        auto thread = catalog.threads.find(id);
        const bool flagged = (file.flags & 0x0002) != 0;
        if (flagged && thread == catalog.threads.end())
            faults += "file " + std::to_string(id) + " says it has a thread and has none\n";
        else if (!flagged && thread != catalog.threads.end())
            faults += "file " + std::to_string(id) + " has a thread it does not flag\n";
        else if (flagged && (thread->second.parentID != file.parentID || thread->second.name != file.name))
            faults += "the thread of file " + std::to_string(id) + " names another place\n";
    }
    for (const auto& entry : catalog.threads)
        if (!catalog.files.count(entry.first))
            faults += "thread of no file " + std::to_string(entry.first) + "\n";
    return faults;
}

} // namespace hfstest
