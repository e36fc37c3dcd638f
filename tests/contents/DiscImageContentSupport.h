// Image files of one folder made at test time, as a user would bring them
// to a CD-ROM disc: an ISO 9660 image of the folder and the same sectors
// segmented, compressed, encrypted and as raw 2352-byte Mode 1 sectors.
#pragma once

#include "tests/contents/ContentsTestSupport.h"

#include "files/Files.h"
#include "src/contents/ScrambleBlock.h"
#include "src/images/sectors/USector.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/formats/UDIFBlocks.h"
#include "src/images/readers/CCompressedImageReader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <filesystem>

namespace imagecontenttest {

constexpr long kRaw = 2352;
constexpr long kLeading = 150;
// The subheader of a data sector of Form 1, twice.
constexpr long kForm1Data = 0x00000800;
constexpr const char* kPassPhrase = "image-content-pass-phrase";

class ImageContentTest : public contentstest::ContentsTest {
protected:
    void TearDown() override {
        CCompressedImageReader::ForgetKey();
        ContentsTest::TearDown();
    }

    // Whether an alert or note shown after the first `from` holds the text.
    bool ShownSince(size_t from, const std::string& part) {
        std::vector<AlertRequest> shown = fAlerts.Shown();
        for (size_t i = from; i < shown.size(); ++i)
            for (const std::string& text : shown[i].texts)
                if (text.find(part) != std::string::npos) return true;
        return false;
    }

    std::string ReadAll(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // plain.iso of the folder "Tree" (the fixture tree), at least 300
    // sectors, so that no recorder pads the track.
    std::string MakeISO(const std::string& name = "plain.iso", const std::string& extra = "") {
        if (!std::filesystem::exists(Path("Tree"))) MakeFixtureTree();
        RunCommand("head -c 400000 /dev/urandom > '" + Path("Tree/more.bin") + "'");
        int status = -1;
        std::string out = RunCommand("xorriso -as mkisofs -J -V IMAGE " + extra + " -o '" + Path(name) + "' '" +
                                         Path("Tree") + "' 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
        return ReadAll(name);
    }

    // One raw sector around 2048 bytes of user data, addressed as block
    // `address` of a disc: Mode 1, or Mode 2 Form 1 with its error codes.
    static std::string RawSector(const std::string& user, long address, int mode) {
        std::string sector(kRaw, '\0');
        USector::WriteSync(sector.data());
        address += kLeading;
        auto bcd = [](long value) { return char((value / 10) << 4 | value % 10); };
        sector[12] = bcd(address / 4500);
        sector[13] = bcd(address / 75 % 60);
        sector[14] = bcd(address % 75);
        sector[15] = char(mode);
        if (mode == 1) {
            sector.replace(16, 2048, user);
            return sector;
        }
        USector::WriteSubheader(sector.data(), kForm1Data);
        sector.replace(USector::kForm1DataOffset, 2048, user);
        USector::WriteErrorCodes(sector.data());
        return sector;
    }

    // The image's sectors in raw sectors of the mode after `leading` empty
    // ones, each scrambled when asked; the plain sectors behind the leading
    // ones are returned.
    std::string MakeRaw(const std::string& name, const std::string& iso, long leading, bool scrambled, int mode) {
        std::string plain, stored;
        for (long s = -leading; s < long(iso.size() / 2048); ++s) {
            std::string sector = RawSector(s < 0 ? std::string(2048, '\0') : iso.substr(size_t(s) * 2048, 2048),
                                           s, mode);
            plain += sector;
            if (scrambled) ScrambleBlock(sector.data());
            stored += sector;
        }
        WriteFile(name, stored);
        return plain.substr(size_t(leading * kRaw));
    }

    // The image written by the program's own image file writer: a run type
    // of zlib or ADC, or 0 for none; encrypted under kPassPhrase when asked.
    void MakeUDIF(const std::string& name, const std::string& bytes, unsigned long type, bool encrypted) {
        std::remove(Path(name).c_str());
        CCompressedFile file(Spec(name), type, encrypted ? kPassPhrase : nullptr);
        file.CreateNew('ddsk', 'devi');
        file.OpenFork(fsRdWrPerm, false);
        file.Write(const_cast<char*>(bytes.data()), long(bytes.size()), Int64(0));
        file.Close();
        if (!encrypted) return;
        CryptHdr header;
        ASSERT_EQ(CCompressedImageReader::GetCryptHdr(Spec(name), &header), noErr);
        CCompressedImageReader::SetKey(header.bytes, kPassPhrase, nullptr, false);
    }

    // Segments of one series, split inside a sector.
    void MakeSegments(const std::string& base, const std::string& bytes) {
        WriteFile(base + ".001", bytes.substr(0, 300001));
        WriteFile(base + ".002", bytes.substr(300001));
    }
};

} // namespace imagecontenttest
