// Shared pieces of the image file recorder tests: a data track served from a
// volume built once in memory, a user who answers the save dialog and the
// pass phrase prompt, and a fixture with a scratch folder of its own on top
// of the pipeline's (thread library, application, resources, recorder).
#pragma once

#include "builders/iso/IsoImageWriter.h"
#include "builders/iso/IsoTestSupport.h"
#include "pipeline/PipelineTestSupport.h"
#include "src/images/CImageFileRecorder.h"
#include "support/ScratchFolderTest.h"

#include <fstream>
#include <sstream>

namespace rectest {

using namespace pipetest;

// Sectors of a volume image held in memory, read like a file.
class VolumeContent : public CTrackData {
public:
    VolumeContent(std::string image, short sectorSize) : fImage(std::move(image)), fSectorSize(sectorSize) {}
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec& spec) override { return fSource.IsValid() && spec == fSource; }
    long GetNumSectors() override { return long(fImage.size() / size_t(fSectorSize)); }
    short GetSectorSize() override { return fSectorSize; }
    OSErr ReadFirstSectors(char* buffer, long count) override {
        fNext = 0;
        return ReadSectors(buffer, count);
    }
    OSErr ReadSectors(char* buffer, long count) override {
        size_t at = size_t(fNext) * size_t(fSectorSize), bytes = size_t(count) * size_t(fSectorSize);
        std::memset(buffer, 0, bytes);
        if (at < fImage.size()) std::memcpy(buffer, fImage.data() + at, std::min(bytes, fImage.size() - at));
        fNext += count;
        if (fCancelAt >= 0 && fNext > fCancelAt && gRecorder) gRecorder->CancelBurn();
        return noErr;
    }
    void SaveImageFileConfiguration(const TFSSpec& spec) override { fSavedTarget = spec; }

    std::string fImage;
    short fSectorSize;
    long fNext = 0;
    long fCancelAt = -1;
    TFSSpec fSource;
    TFSSpec fSavedTarget;
};

// Answers the save dialog and the pass phrase prompt from its settings.
class ImageUser : public ScriptedPolicy {
public:
    OSStatus AnswerPassphrase(const PassphraseRequest& request, std::string& passphrase, bool& remember) override {
        fPassphraseRequests.push_back(request);
        if (fPassphraseStatus != noErr) return fPassphraseStatus;
        passphrase = fPassphrase;
        remember = false;
        return noErr;
    }
    OSStatus AnswerSaveFile(const SaveFileRequest& request, std::string& path, bool& checked) override {
        fSaveRequests.push_back(request);
        if (fSavePath.empty()) return -128;
        path = fSavePath;
        checked = fCheck;
        return noErr;
    }

    std::string fPassphrase = "correct horse";
    OSStatus fPassphraseStatus = noErr;
    std::vector<PassphraseRequest> fPassphraseRequests;
    std::string fSavePath;
    bool fCheck = false;
    std::vector<SaveFileRequest> fSaveRequests;
};

class RecorderTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        SetInteractionPolicy(&fImageUser);
        char pattern[] = "/tmp/kavor-imagerec-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        RunCommand("chmod -R u+rwx '" + fFolder + "'; rm -rf '" + fFolder + "'");
        PipelineTest::TearDown();
    }

    std::string Path(const std::string& name) const { return fFolder + "/" + name; }
    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Runs a command line of the test's own text in the scratch folder.
    int Run(const std::string& command, std::string* output = nullptr) const {
        int status = -1;
        std::string out = RunCommand("cd '" + fFolder + "' && " + command + " 2>&1", &status);
        if (output) *output = out;
        return status;
    }
    // Every name in the scratch folder, hidden ones too, sorted.
    std::string Listing() const { return RunCommand("cd '" + fFolder + "' && ls -A | sort | tr '\\n' ' '"); }

    // A folder tree to image, and its volume of sectorSize-byte sectors.
    std::string MakeVolume(short sectorSize) {
        RunCommand("mkdir -p '" + Path("tree/Docs") + "' && head -c 200000 /dev/urandom > '" + Path("tree/random.bin") +
                   "' && echo hello > '" + Path("tree/Docs/readme.txt") + "' && printf '' > '" + Path("tree/empty") +
                   "'");
        CISOBuilder builder;
        builder.SetSectorSize(sectorSize);
        EXPECT_EQ(isotest::AddFolder(builder, Path("tree"), "IMAGED"), 0);
        return isotest::BuildToMemory(builder, sectorSize);
    }

    VolumeContent* AddVolumeTrack(PipelineDisc& disc, const std::string& volume, short sectorSize) {
        auto* content = new VolumeContent(volume, sectorSize);
        disc.AddTrack(new CXATrack(content), 32000);
        return content;
    }

    ImageUser fImageUser;
    std::string fFolder;
};

// The volume padded to the 300 blocks a track takes at least.
inline std::string PaddedTrack(const std::string& volume, size_t blockSize) {
    std::string track = volume;
    if (track.size() < 300 * blockSize) track.resize(300 * blockSize, '\0');
    return track;
}

} // namespace rectest
