// Gives a file of a scratch folder a resource fork and a type and creator
// through the File Manager, which keeps them in the AppleDouble partner.
#pragma once

#include "files/Files.h"

#include <gtest/gtest.h>

#include <string>

inline void WriteMacForks(const std::string& path, const std::string& resource, OSType type, OSType creator) {
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    HFSUniStr255 forkName;
    FSGetResourceForkName(&forkName);
    FSIORefNum refNum;
    ASSERT_EQ(FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdWrPerm, &refNum), noErr);
    ASSERT_EQ(FSWriteFork(refNum, fsFromStart, 0, resource.size(), resource.data(), nullptr), noErr);
    FSCloseFork(refNum);
    FSCatalogInfo info{};
    FileInfo* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    finder->fileType = type;
    finder->fileCreator = creator;
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
}
