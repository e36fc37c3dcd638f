// Builds a UDF bridge image from a folder:
//   kavor_udfmaker [-nojoliet] FOLDER IMAGE [VOLUME]
// The volume is named after the folder unless VOLUME is given. Used by the
// tests and by hand.
#include "builders/iso/IsoImageWriter.h"
#include "builders/iso/tool/ImageToolWriting.h"
#include "src/builders/udf/CUDFBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    unsigned char joliet = 1;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "-nojoliet"))
            joliet = 0;
        else
            break;
    }
    if (argc - i < 2) {
        std::fprintf(stderr, "usage: %s [-nojoliet] FOLDER IMAGE [VOLUME]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[i], image = argv[i + 1];
    std::string volume = argc - i > 2 ? argv[i + 2] : folder.substr(folder.find_last_of('/') + 1);
    const std::string* at = &folder;
    return imagetool::Run(argv[0], at, image, [&] {
        CUDFBuilder builder;
        builder.SetAllowJoliet(joliet);
        if (OSErr err = isotest::AddFolder(builder, folder, volume)) LException::Throw(err);
        at = &image;
        imagetool::WriteImage(builder, image, 2048);
    });
}
