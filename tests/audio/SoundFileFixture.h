// Sound files made in a scratch folder: by outside tools (sox, ffmpeg,
// sndfile-convert) where they write the format, by hand where a case needs a
// damaged or unusual file; and what the outside tools say of them.
#pragma once

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/audio/soundfiles/CSoundFile.h"
#include "tests/builders/hfs/MacForks.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SoundFileTest : public ScratchFolderTest {
protected:
    SoundFileTest() : ScratchFolderTest("kavor-sound") {}

    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }
    std::string Quoted(const std::string& name) const { return "'" + Path(name) + "'"; }

    // A second of a chord, so that left and right differ and every byte
    // position carries something.
    void MakeWithSox(const std::string& name, int channels, int bits, const std::string& extra = "") {
        Run("sox -n -r 44100 -c " + std::to_string(channels) + " -b " + std::to_string(bits) + " " + extra + " " +
            Quoted(name) + " synth 1 sine 440 sine 660 vol 0.8");
    }

    // The samples as sox reads them: signed 16-bit, most significant byte first.
    std::string SoxSamples(const std::string& name) {
        int status = -1;
        std::string out = RunCommand("sox " + Quoted(name) + " -t raw -e signed -b 16 -B - 2>/dev/null", &status);
        EXPECT_EQ(status, 0) << "sox could not read " << name;
        return out;
    }

    // A value of soxi's answer (-c channels, -r rate, -s samples, -b bits).
    long Soxi(const std::string& flag, const std::string& name) {
        return std::stol(Run("soxi " + flag + " " + Quoted(name)));
    }

    // The value after "label :" in sndfile-info's report.
    long SndfileInfo(const std::string& label, const std::string& name) {
        std::string out = Run("sndfile-info " + Quoted(name));
        size_t at = out.find("\n" + label);
        if (at == std::string::npos) return -1;
        return std::stol(out.substr(out.find(':', at) + 1));
    }

    std::unique_ptr<CSoundFile> Open(const std::string& name) {
        return std::unique_ptr<CSoundFile>(CSoundFile::OpenSoundFile(Spec(name)));
    }

    // Every sample byte of an open reader, from the first.
    static std::string ReadAll(CSoundFile& file) {
        std::string bytes(size_t(file.GetSoundDataLength()), '\0');
        file.SetSoundMark(0);
        file.ReadSoundBytes(bytes.data(), long(bytes.size()));
        return bytes;
    }

    static std::string Swapped(std::string bytes) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
        return bytes;
    }

    // A resource fork in the classic layout, made by the Resource Manager.
    struct Resource {
        ResType type;
        short id;
        std::string data;
    };
    std::string ResourceFork(const std::vector<Resource>& resources) {
        std::string path = Path("fork.rsrc");
        std::filesystem::remove(path);
        EXPECT_EQ(CreateResourceFileAtPath(path.c_str()), noErr);
        short refNum = -1;
        EXPECT_EQ(OpenResourceFileAtPath(path.c_str(), 3, &refNum), noErr);
        for (const Resource& r : resources) {
            Handle h = NewHandle(Size(r.data.size()));
            if (!r.data.empty()) std::memcpy(*h, r.data.data(), r.data.size());
            AddResource(h, r.type, r.id, reinterpret_cast<const unsigned char*>(""));
        }
        CloseResFile(refNum);
        std::string fork = ReadFile("fork.rsrc");
        std::filesystem::remove(path);
        return fork;
    }

    static std::string PString(const std::string& text) { return std::string(1, char(text.size())) + text; }
    static std::string BE16(UInt16 v) { return {char(v >> 8), char(v)}; }
    static std::string BE32(UInt32 v) { return BE16(UInt16(v >> 16)) + BE16(UInt16(v)); }
};
