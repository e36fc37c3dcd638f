// Building an ISO image file from a folder for the tests: the image tools'
// writer and the few builder calls that turn a folder into an image.
#pragma once

#include "builders/iso/tool/ImageToolWriting.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/files/TFSSpec.h"

#include <string>

namespace isotest {

// The image tools' own writer: sectors into a temporary file beside the
// image, which takes the image's name once the builder emitted every sector it
// announced.
using imagetool::FileSectorizer;
using imagetool::WriteImage;

// A builder whose tree is the folder at path, named volumeName.
inline OSErr AddFolder(CISOBuilder& builder, const std::string& path, const std::string& volumeName) {
    TCFString name(volumeName.c_str(), kCFStringEncodingUTF8);
    if (OSErr err = builder.AddHFSNode(0, TFSSpec(path.c_str()), &name, 1, nullptr, nullptr)) return err;
    return builder.UpdateNames(0, 1);
}

} // namespace isotest
