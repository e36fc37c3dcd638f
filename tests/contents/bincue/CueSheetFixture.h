// A cue sheet and an image of a chosen length side by side in a scratch
// folder, parsed by a fresh description.
#pragma once

#include "src/contents/bincue/CCueInfo.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <string>

class CueSheetTest : public ScratchFolderTest {
protected:
    CueSheetTest() : ScratchFolderTest("kavor-cue") {}

    static constexpr long kSector = 2352;

    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }

    // An image of length bytes (sparse: only its length matters here).
    void MakeImage(const std::string& name, std::uintmax_t length) const {
        WriteFile(name, "");
        std::filesystem::resize_file(Path(name), length);
    }

    SInt32 Parse(const std::string& sheet, std::uintmax_t imageLength = 3000 * kSector) {
        MakeImage("disc.bin", imageLength);
        WriteFile("disc.cue", sheet);
        return fCue.InitWithCueAndBinFile(Spec("disc.cue"), Spec("disc.bin"));
    }

    BinTrackInfo Track(short n) const {
        BinTrackInfo info{};
        EXPECT_EQ(fCue.GetTrackInfo(n, info), noErr) << "track " << n;
        return info;
    }

    // "mm:ss:ff" of a sector count.
    static std::string MSF(long sectors) {
        char text[48];
        snprintf(text, sizeof text, "%02ld:%02ld:%02ld", sectors / 4500, sectors / 75 % 60, sectors % 75);
        return text;
    }

    CCueInfo fCue;
};
