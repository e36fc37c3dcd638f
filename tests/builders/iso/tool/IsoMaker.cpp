// Builds an ISO image from a folder:
//   kavor_isomaker [-naming N] [-xa] [-pregap] [-noapple] FOLDER IMAGE [VOLUME]
// Naming 3 (ISO with Joliet) unless told otherwise; the volume is named
// after the folder unless VOLUME is given. Used by the tests and by hand.
#include "builders/iso/IsoImageWriter.h"
#include "builders/iso/tool/ImageToolWriting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    unsigned char naming = 3, discType = 0, pregap = 0, apple = 1;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "-naming") && i + 1 < argc)
            naming = (unsigned char)std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-xa"))
            discType = 1;
        else if (!std::strcmp(argv[i], "-pregap"))
            pregap = 1;
        else if (!std::strcmp(argv[i], "-noapple"))
            apple = 0;
        else
            break;
    }
    if (argc - i < 2) {
        std::fprintf(stderr, "usage: %s [-naming N] [-xa] [-pregap] [-noapple] FOLDER IMAGE [VOLUME]\n",
                     argv[0]);
        return 2;
    }
    std::string folder = argv[i], image = argv[i + 1];
    std::string volume = argc - i > 2 ? argv[i + 2] : folder.substr(folder.find_last_of('/') + 1);
    const std::string* at = &folder;
    return imagetool::Run(argv[0], at, image, [&] {
        CISOBuilder builder;
        builder.SetNaming(naming);
        builder.SetDiscType(discType);
        builder.SetWritePregap(pregap);
        builder.SetUseAppleExtensions(apple);
        if (OSErr err = isotest::AddFolder(builder, folder, volume)) LException::Throw(err);
        at = &image;
        // Images for the usual readers hold 2048-byte sectors, XA or not.
        imagetool::WriteImage(builder, image, 2048);
    });
}
