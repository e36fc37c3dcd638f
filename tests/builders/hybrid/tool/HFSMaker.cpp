// Builds a Mac volume image from a folder:
//   kavor_hfsmaker [-type N] [-nomap] FOLDER IMAGE [VOLUME]
// Type 1 HFS, 2 HFS with ISO 9660, 3 HFS Plus, 4 HFS Plus with ISO 9660
// (the default); -nomap leaves the partition map out of a plain volume. The
// volume is named after the folder unless VOLUME is given. Used by the
// benchmarks and by hand.
#include "builders/iso/IsoImageWriter.h"
#include "src/builders/CHFSBuilder.h"
#include "src/foundation/LException.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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
    try {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        builder.SetCreatePartitionMap(map);
        if (OSErr err = isotest::AddFolder(builder, folder, volume)) {
            std::fprintf(stderr, "cannot read %s: error %d\n", folder.c_str(), err);
            return 1;
        }
        isotest::WriteImage(builder, image);
    } catch (const LException& e) {
        std::fprintf(stderr, "failed: error %ld\n", long(e.GetErrorCode()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
