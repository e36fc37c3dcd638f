// Builds a Mac volume image from a folder:
//   kavor_hfsmaker [-type N] [-nomap] FOLDER IMAGE [VOLUME]
// Type 1 HFS, 2 HFS with ISO 9660, 3 HFS Plus, 4 HFS Plus with ISO 9660
// (the default); -nomap leaves the partition map out of a plain volume. The
// volume is named after the folder unless VOLUME is given. Used by the
// benchmarks and by hand.
#include "builders/iso/IsoImageWriter.h"
#include "builders/iso/tool/ImageToolWriting.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/foundation/core/LException.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    short type = CHFSBuilder::kHFSPlusHybrid;
    bool map = true;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "-type") && i + 1 < argc)
            type = short(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "-nomap"))
            map = false;
        else
            break;
    }
    if (argc - i < 2 || type < 1 || type > 4) {
        std::fprintf(stderr, "usage: %s [-type 1-4] [-nomap] FOLDER IMAGE [VOLUME]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[i], image = argv[i + 1];
    std::string volume = argc - i > 2 ? argv[i + 2] : folder.substr(folder.find_last_of('/') + 1);
    const std::string* at = &folder;
    return imagetool::Run(argv[0], at, image, [&] {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        builder.SetCreatePartitionMap(map);
        if (OSErr err = isotest::AddFolder(builder, folder, volume)) LException::Throw(err);
        at = &image;
        imagetool::WriteImage(builder, image);
    });
}
