// Reading a scratch folder into an HFS tree, as the builder would see it.
#pragma once

#include "files/Files.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/foundation/files/TFSSpec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

// A root for the volume of the folder at path, holding that folder alone as
// its first entry, read whole.
inline std::unique_ptr<CHFSRootDir> ReadFolderAsRoot(const std::string& path) {
    TFSSpec folder(path.c_str());
    auto root = std::make_unique<CHFSRootDir>(folder.GetVolume());
    FSSpec spec = folder.GetFSSpec();
    CInfoPBRec info{};
    Str255 name;
    std::memcpy(name, spec.name, size_t(spec.name[0]) + 1);
    info.hFileInfo.ioNamePtr = name;
    info.hFileInfo.ioVRefNum = spec.vRefNum;
    info.hFileInfo.ioDirID = spec.parID;
    EXPECT_EQ(PBGetCatInfoSync(&info), noErr);
    EXPECT_EQ(root->AddHFSNode(info), 1);
    root->GetSubDir(1)->ParseAll();
    return root;
}
