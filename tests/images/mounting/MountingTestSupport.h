// The fixture of the mounting tests: the image recorder's (a scratch folder,
// a scripted user, the bundle's resources), a private runtime folder for the
// served files, and whether this machine can attach images at all.
#pragma once

#include "tests/images/recorder/RecorderTestSupport.h"

#include "diskarbitration/DAImageAttach.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/images/mounting/UImageMounter.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace mounttest {

using namespace rectest;

// The progress dialog's panes, which the program registers by class name.
inline CView* ProgressPanes(const char* name) {
    if (std::strcmp(name, "CProgressBar") == 0) return new CProgressBar;
    if (std::strcmp(name, "CCaption") == 0) return new CCaption;
    return nullptr;
}

class MountingTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&ProgressPanes);
        mkdir(Path("run").c_str(), 0700);
        fOldRuntime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
    }
    void TearDown() override {
        UImageMounter::EjectServedImages();
        if (fOldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", fOldRuntime.c_str(), 1);
        UAddDITLItems::SetPaneFactory(fFactory);
        RecorderTest::TearDown();
    }

    // Why images cannot be served and attached here; empty when they can.
    static std::string CannotAttach() {
        if (geteuid() != 0) return "attaching images without udisks2 needs root";
        if (access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse here";
        return std::string();
    }

    // Writes content (2048-byte sectors) as an image file in the options'
    // form.
    void WriteImage(const std::string& content, const std::string& name, DiskImageOptions options) {
        PipelineDisc disc;
        AddVolumeTrack(disc, content, 2048);
        CImageFileRecorder recorder;
        TFSSpec target = Spec(name);
        ASSERT_EQ(recorder.CreateDiscImage(&disc, nullptr, target, options), 0);
    }

    // A small ext2 volume with two files, which this kernel mounts. The
    // label is the process's own: tests run side by side, and one could
    // otherwise see another's volume mounted in the folder it just left.
    std::string MakeExt2() {
        EXPECT_EQ(
            Run("mkdir -p src/sub && echo hello > src/a.txt && head -c 70000 /dev/urandom > src/sub/b.bin && "
                "truncate -s 2M ext2.img && mkfs.ext2 -q -d src -L Staged" + std::to_string(getpid()) +
                " ext2.img"),
            0);
        return Read("ext2.img");
    }

    std::string LoopsOf(const std::string& name) {
        return RunCommand("losetup -n -O NAME -j '" + Path(name) + "'");
    }
    std::string ServedMounts() {
        return RunCommand("findmnt -n -o TARGET -t fuse.kavor-image | grep -F '" + Path("run") + "'");
    }

    std::string fOldRuntime;
    decltype(UAddDITLItems::GetPaneFactory()) fFactory = nullptr;
};

} // namespace mounttest
