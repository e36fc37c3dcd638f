// The HFS volume and hybrid contents: which volumes they refuse and why, the
// record a document keeps of them, and a hybrid image whose ISO side shares
// the Mac volume's files, read by isoinfo, xorriso and hfsutils.
#include "base/Clock.h"
#include "base/Endian.h"
#include "carbon/icons/IconServices.h"
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/BlockStorage.h"
#include "builders/iso/IsoImageWriter.h"
#include "files/volumes/FSVolumeDevice.h"
#include "files/volumes/FSVolumeTable.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/builders/hfs/CHFSResolver.h"
#include "src/builders/hfs/CHybridBuilder.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/hfs/UMountUtils.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/contents/hfs/CDataHybrid.h"
#include "src/contents/hfs/CSelectVolumeDLOG.h"
#include "src/contents/hfs/CVolList.h"
#include "src/framework/views/CControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/files/CResFile.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/drag/CDropPane.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"
#include "src/foundation/core/Fail.h"
#include "src/recording/devices/UDiskArb.h"
#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/FailureCode.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/FakeRegistryTree.h"
#include "tests/support/LoopApplicationTest.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

// Drives the contents for a Mac volume and for a hybrid disc from choosing a volume to a finished
// image, and reads the result back with outside tools. The files lie in a scratch folder or a
// tmpfs, while testing hooks make that volume report an HFS signature and an image file as its
// device. A test therefore sets up the volume first, then the content's options, then prepares and
// builds. Disks, registry, clock and recorder are replaced by fakes in the fixture, and because
// those hooks are global, TearDown has to take them all back.
class MacVolumeContentTest : public LoopApplicationTest {
protected:
    void SetUp() override {
        LoopApplicationTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the folder's final name
        // over the X characters.
        char pattern[] = "/tmp/kavor-macvolcontent-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fRoot = pattern;
        CDataHFSVolume::cVolOptions = tVolumeOptions{};
        // Disks and drives are the test's own: nothing here unmounts a disk
        // of the machine.
        DATestingReset();
        UDiskArb::ResetForTesting();
        DASetTestVolumeManager(&fDisks);
        fRegistry = std::make_shared<FakeRegistrySource>();
        IORegistrySetSource(fRegistry);
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&ProgressPanes);
    }
    // Makes the panes a dialog asks for by class name; an unknown name gives null. SetUp keeps the
    // factory it replaces, so that TearDown can put it back.
    static CView* ProgressPanes(const char* name) {
        if (std::strcmp(name, "CProgressBar") == 0) return new CProgressBar;
        if (std::strcmp(name, "CCaption") == 0) return new CCaption;
        if (std::strcmp(name, "CDropPane") == 0) return new CDropPane;
        return nullptr;
    }
    void TearDown() override {
        // The recorder, the registry source, the volume manager and the clock are members of the
        // fixture or held by it, so the global pointers to them are cleared before the fixture is
        // destroyed.
        gRecorder = nullptr;
        UAddDITLItems::SetPaneFactory(fFactory);
        // Zero means that no volume was given testing values. Otherwise they are taken back,
        // because the number may belong to the machine's own volume under the scratch folder,
        // which later tests meet again.
        if (fVolume) {
            FSTestingSetVolumeDevice(fVolume, "");
            FSTestingSetVolumeSignature(fVolume, 0);
            FSTestingSetVolumeDeviceName(fVolume, "");
        }
        IORegistrySetSource(nullptr);
        DASetTestVolumeManager(nullptr);
        UDiskArb::ResetForTesting();
        SetCurrentClock(nullptr);
        // The tmpfs is detached before the scratch folder is deleted, since rm cannot remove a
        // folder that is still a mount point. MNT_DETACH works even while a file on it is open.
        if (fMounted) umount2(Path("vol").c_str(), MNT_DETACH);
        RunCommand("rm -rf '" + fRoot + "'");
        CDataHFSVolume::cVolOptions = tVolumeOptions{};
        LoopApplicationTest::TearDown();
    }

    std::string Path(const std::string& name = "") const { return name.empty() ? fRoot : fRoot + "/" + name; }
    // Standard error is joined to the output, so a tool's complaint appears in the failure
    // message. A wrong status is recorded, but the test goes on with the output it got.
    std::string Run(const std::string& command, int expected = 0) const {
        int status = 0;
        std::string out = RunCommand(command + " 2>&1", &status);
        EXPECT_EQ(status, expected) << command << "\n" << out;
        return out;
    }
    // The hfsutils remember the mounted volume in a file in the home folder. With HOME set to the
    // scratch folder, an hmount is still known to the next hls or hcopy and the user's own state
    // stays untouched.
    std::string Hfs(const std::string& command) const { return Run("HOME='" + fRoot + "' " + command); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The scratch folder's own volume, reporting HFS with an hformat image
    // as its device.
    short HFSScratchVolume(long kilobytes = 1600) {
        // Nothing is mounted here. The image only stands as the device behind a volume that
        // already exists: the tmpfs if MountScratchVolume ran before, otherwise whichever volume
        // holds the scratch folder. The files seen through the volume and the catalog in the image
        // are therefore separate things.
        Run("truncate -s " + std::to_string(kilobytes) + "K '" + Path("device.img") + "'");
        Hfs("hformat -l Device '" + Path("device.img") + "'");
        if (!fVolume) fVolume = TFSSpec(Path().c_str()).GetVolume();
        FSTestingSetVolumeDevice(fVolume, Path("device.img").c_str());
        // 0x4244 is the signature of HFS, the letters BD; 0x482B in other tests is H+, for HFS
        // Plus.
        FSTestingSetVolumeSignature(fVolume, 0x4244);
        return fVolume;
    }

    // The volume lies on partition disk7s1 of a disk that the volume
    // manager and the registry know.
    void PutOnDisk7(short volume) {
        // The volume manager and the registry must tell the same story, so the names disk7 and
        // disk7s1 are used in both. The partition is given 5 MB and the whole disk 6 MB, which
        // lets a test see from the size alone which of the two was read.
        fDisks.AddDisk("disk7");
        fDisks.AddDisk("disk7s1", "disk7");
        fDisks.SetMounted("disk7s1", Path());
        FSTestingSetVolumeDeviceName(volume, "disk7s1");
        auto* service = new IORegistryObject("fake:disk7", "IOSCSIPeripheralDeviceNub", nullptr);
        FakeRegistryNode partition{"fake:disk7s1", kIOMediaClass, {{kIOBSDNameKey, "disk7s1"}},
                                   {{kIOMediaWholeKey, 0}, {kIOMediaSizeKey, 5 << 20}}, {}};
        FakeRegistryNode whole{"fake:disk7", kIOMediaClass, {{kIOBSDNameKey, "disk7"}},
                               {{kIOMediaWholeKey, 1}, {kIOMediaSizeKey, 6 << 20}}, {partition}};
        // The finished chain runs from the device to its driver, then to the whole disk and last
        // to the partition inside it.
        AttachFakeChildren(*service, {FakeRegistryNode{"fake:driver", kIOBlockStorageDriverClass, {}, {}, {whole}}});
        fRegistry->Plug(service);
    }

    // Returns false after a message when the mount is refused, and the calling test then returns
    // early without failing.
    bool MountScratchVolume() {
        RunCommand("mkdir -p '" + Path("vol") + "'");
        if (mount("kavor-test", Path("vol").c_str(), "tmpfs", 0, "size=64m") != 0) {
            std::printf("[  SKIPPED ] mounting a tmpfs needs root\n");
            return false;
        }
        fMounted = true;
        // The volume table is read again before the lookup, so that the path is matched with the
        // new tmpfs and not with the volume underneath it.
        FSVolumeTable::Shared().Refresh();
        fVolume = TFSSpec(Path("vol").c_str()).GetVolume();
        return true;
    }

    // Joins the texts of the newest alert, one to a line, so a test can search for a phrase
    // without knowing which text item holds it. It is empty when no alert was shown.
    std::string LastAlert() const {
        if (fAlerts.shown.empty()) return std::string();
        std::string all;
        for (const std::string& text : fAlerts.shown.back().texts) all += text + "\n";
        return all;
    }

    UAddDITLItems::PaneFactory fFactory = nullptr;
    contentstest::SessionRecorder fRecorder;
    std::string fRoot;
    short fVolume = 0;
    bool fMounted = false;
    DAMemoryVolumeManager fDisks;
    std::shared_ptr<FakeRegistrySource> fRegistry;
    // Mounting and unmounting give the desktop time on this clock.
    VirtualClock fClock;
};

// The reasons of the list, the refusals of the content, and the limits of
// HFS while optimising.
TEST_F(MacVolumeContentTest, VolumesAreRefusedForTheFirstReason) {
    // Pairs of reasons show the order of rank. Remote with shared gives item 6 while shared alone
    // gives 8, so remote is told first; system with remote gives 4, so the system volume comes
    // before both. No reason gives 0.
    struct ListCase {
        UInt32 reasons;
        short item;
    } listCases[] = {
        {0, 0},
        {CVolList::kSystemVolume | CVolList::kRemote, 4},
        {CVolList::kRemote | CVolList::kShared, 6},
        {CVolList::kShared, 8},
        {CVolList::kFSIDISO | CVolList::kOtherFSID, 12},
        {CVolList::kMFS, 14},
        {CVolList::kFSID55DF, 7},
        {CVolList::kTooLarge, 18},
    };
    for (const ListCase& c : listCases) EXPECT_EQ(CVolList::RefusalItem(c.reasons), c.item) << c.reasons;

    // Each limit is tried on both sides: 2147483647 bytes pass and one more does not, 65520 files
    // pass and 65521 do not. The last case is far over both, yet passes because its signature is
    // already that of HFS.
    struct SizeCase {
        UInt16 signature;
        UInt64 used;
        UInt32 files;
        bool tooLarge;
    } sizeCases[] = {
        {0x482B, 2147483647ull, 65520, false}, {0x482B, 2147483648ull, 10, true},
        {0x482B, 100, 65521, true},            {0x4244, 4000000000ull, 70000, false},
    };
    for (const SizeCase& c : sizeCases)
        EXPECT_EQ(CVolList::TooLargeForHFS(c.signature, c.used, c.files), c.tooLarge) << c.used << " " << c.files;

    // A volume that is not a Mac volume is refused by name; the same volume
    // reporting HFS is taken.
    CDataHFSVolume content;
    content.GetOptions().optimize = 0;
    // No tmpfs is mounted in this test, so this is the volume that holds the scratch folder.
    // HFSScratchVolume below changes what that same volume reports, which is why the number can be
    // used again.
    const short scratch = TFSSpec(Path().c_str()).GetVolume();
    EXPECT_EQ(content.CheckVolume(scratch), 7);
    EXPECT_FALSE(content.UseVolume(scratch, false));
    EXPECT_NE(LastAlert().find("is not a Mac"), std::string::npos) << LastAlert();
    EXPECT_EQ(content.GetVolume(), nullptr);
    // An item on it, as a drop or a script's add hands it, fails as well.
    const TFSSpec item(Path().c_str());
    EXPECT_EQ(content.UseFSSpec(&item, nullptr), kSilentErr);
    EXPECT_EQ(content.GetVolume(), nullptr);
    HFSScratchVolume();
    EXPECT_EQ(content.CheckVolume(scratch), 0);
    // The scratch folder may well lie on the startup volume or beside the test program. Those two
    // reasons depend on the machine and are masked out; no other reason may remain.
    const UInt32 own = CVolList::kSystemVolume | CVolList::kApplicationVolume;
    EXPECT_EQ(CVolList::GetReasons(scratch, false) & ~own, 0u);

    // The startup volume switches optimisation on before anything refuses it.
    CDataHFSVolume startup;
    startup.GetOptions().optimize = 0;
    const short system = TFSSpec("/").GetVolume();
    // The result is not looked at, since the machine decides it. What counts is that the option
    // has gone from 0 to 1 by the time the call returns.
    startup.CheckVolume(system);
    EXPECT_EQ(startup.GetOptimizeOption(), 1);
}

// Pins the byte layout of the saved record, which documents depend on. Numbers are big-endian, and
// the name starts at byte 8 with a length of two bytes, followed by 255 characters of two bytes.
// That takes 512 bytes, so the next field is at 520. The last reserved byte, number 79 of a block
// that starts at 524, lands at 603.
TEST_F(MacVolumeContentTest, TheRecordKeepsTheOptions) {
    tVolumeOptions options;
    options.volume = 7;
    options.optimize = 2;
    options.optimizeLock = 240;
    options.bootable = 1;
    options.allowMultisessionBoot = 1;
    options.reserved4[79] = 0x5A;
    TCFString("Start").HFSUniStr(options.autoStartFile);
    UInt8 record[tVolumeOptions::kRecordSize];
    options.Write(record);
    EXPECT_EQ(ReadBE16(record), 7);
    EXPECT_EQ(record[4], 2);
    EXPECT_EQ(record[5], 240);
    EXPECT_EQ(ReadBE16(record + 8), 5);
    EXPECT_EQ(ReadBE16(record + 10), 'S');
    EXPECT_EQ(record[520], 1);
    EXPECT_EQ(record[603], 0x5A);
    tVolumeOptions back;
    back.Read(record, sizeof record);
    EXPECT_EQ(std::memcmp(&back.autoStartFile, &options.autoStartFile, sizeof options.autoStartFile), 0);
    EXPECT_EQ(back.optimize, 2);
    EXPECT_EQ(back.reserved4[79], 0x5A);
    // Eight bytes end just before the name. Reading such a short record must leave the fields
    // beyond its end at their defaults and not take them from whatever follows.
    tVolumeOptions shortRecord;
    shortRecord.Read(record, 8);
    EXPECT_EQ(shortRecord.autoStartFile.length, 0);
    EXPECT_EQ(shortRecord.allowMultisessionBoot, 0);
}

// Tries both sides of the limit: the first name has 11 characters, the second has 12 because its
// space counts too.
TEST_F(MacVolumeContentTest, AnAutoStartNameOfTwelveCharactersIsRefused) {
    CDataHFSVolume content;
    content.SetAutoStartFile(TCFString("Elevenchars"));
    EXPECT_EQ(Utf8(content.GetAutoStartFile()), "Elevenchars");
    try {
        content.SetAutoStartFile(TCFString("Twelve chars"));
        ADD_FAILURE() << "taken";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
    // A content told that it cannot be bootable throws when asked to be, so the order of these two
    // calls matters.
    content.SetCanBeBootable(0);
    EXPECT_THROW(content.SetBootable(1), LException);
}

// A copied volume whose 512-byte allocation blocks do not fill sectors is
// rebuilt for a hybrid; the ISO part alone does not make the disc ready.
TEST_F(MacVolumeContentTest, AHybridRebuildsAVolumeOfSmallBlocks) {
    Write("readme.txt", "iso side\n");
    CDataHybrid hybrid;
    TFSSpec readme(Path("readme.txt").c_str());
    ASSERT_EQ(hybrid.UseISOFSSpec(&readme, nullptr), noErr);
    EXPECT_FALSE(hybrid.IsReadyToWrite());
    TCFString name, size;
    hybrid.GetDescription(name, size, nullptr);
    TCFString isoName, isoSize;
    hybrid.GetISODescription(isoName, isoSize, nullptr);
    // The hybrid's name is the Mac part's and the ISO part's with a slash between. With no Mac
    // volume chosen the first half is empty, which leaves the slash in front.
    EXPECT_EQ(Utf8(name), "/" + Utf8(isoName));

    if (!MountScratchVolume()) return;
    const short volume = HFSScratchVolume();
    // Asks for a plain copy, because only a copy keeps the 512-byte blocks of the device. Four of
    // them make one 2048-byte sector, so a file could begin in the middle of a sector, where an
    // ISO record cannot point. NewMacVolume answers this with an alert and switches the option to
    // 1.
    hybrid.GetMacPart()->GetOptions().optimize = 0;
    ASSERT_TRUE(hybrid.GetMacPart()->UseVolume(volume, false));
    EXPECT_EQ(hybrid.GetMacPart()->GetVolume()->GetAllocationBlocksize(), 512);
    hybrid.NewMacVolume();
    ASSERT_FALSE(fAlerts.shown.empty());
    EXPECT_NE(LastAlert().find("rebuilt"), std::string::npos) << LastAlert();
    EXPECT_EQ(hybrid.GetMacPart()->GetOptimizeOption(), 1);
    EXPECT_TRUE(hybrid.IsReadyToWrite());
}

// The Mac volume rebuilt from the scratch volume, the ISO part of a folder
// elsewhere and of one file of the Mac volume, which is stored once.
TEST_F(MacVolumeContentTest, AHybridImageSharesTheMacVolumesFiles) {
    if (!MountScratchVolume()) return;
    RunCommand("mkdir -p '" + Path("vol/Docs") + "' '" + Path("iso") + "'");
    std::string shared(70000, 0);
    // The pattern repeats every 23 bytes and 2048 leaves a remainder of 1 when divided by 23, so
    // each sector begins one letter further on. Data read from a neighbouring sector would not
    // match.
    for (size_t i = 0; i < shared.size(); ++i) shared[i] = char('a' + i % 23);
    Write("vol/Docs/shared.txt", shared);
    Write("vol/big.bin", std::string(900000, 'm')); // hfsutils take no volume under 800K
    Write("iso/only.txt", "only on the ISO side\n");
    Run("truncate -s 1600K '" + Path("device.img") + "'");
    Hfs("hformat -l Device '" + Path("device.img") + "'");
    FSTestingSetVolumeDevice(fVolume, Path("device.img").c_str());
    FSTestingSetVolumeSignature(fVolume, 0x4244);

    fRecorder.fFree = 400000;
    gRecorder = &fRecorder;
    CDataHybrid hybrid;
    // The last file is addressed on the Mac volume itself. That is what allows the ISO side to
    // point at the copy already there, while only.txt lies elsewhere and needs its own place on
    // the ISO side.
    TFSSpec root(fVolume, fsRtDirID), iso(Path("iso/only.txt").c_str()), sharedFile(Path("vol/Docs/shared.txt").c_str());
    ASSERT_EQ(hybrid.UseFSSpec(&root, nullptr), noErr);
    ASSERT_NE(hybrid.GetMacPart()->GetVolume(), nullptr);
    // Joliet naming is chosen before the files are added, and the names are later compared as they
    // were written, in lower case.
    hybrid.GetISOPart()->GetBuilder()->SetNaming(CISOBuilder::kNamingJoliet);
    ASSERT_EQ(hybrid.UseISOFSSpec(&iso, nullptr), noErr);
    ASSERT_EQ(hybrid.UseISOFSSpec(&sharedFile, nullptr), noErr);
    hybrid.PrepareToWrite(nullptr);
    ASSERT_TRUE(hybrid.IsReadyToWrite());

    CHybridBuilder* builder = hybrid.GetBuilder();
    // The builder gets the two parts only after PrepareToWrite, when the Mac volume has been
    // rebuilt and both sizes are settled. The image size is compared with the announced sectors
    // below.
    builder->SetData(hybrid.GetMacPart()->GetVolume(), hybrid.GetISOPart()->GetBuilder());
    int fd = open(Path("hybrid.iso").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    isotest::FileSectorizer sectorizer(fd, 2048);
    ASSERT_EQ(builder->Build(&sectorizer), noErr);
    sectorizer.Finish();
    close(fd);
    const std::string image = Read("hybrid.iso");
    ASSERT_EQ(image.size(), size_t(hybrid.GetNumSectors()) * 2048);

    const std::string quoted = "'" + Path("hybrid.iso") + "'";
    const std::string listing = Run("isoinfo -J -l -i " + quoted);
    EXPECT_NE(listing.find("only.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("shared.txt"), std::string::npos) << listing;
    RunCommand("mkdir -p '" + Path("expected") + "'");
    Write("expected/only.txt", "only on the ISO side\n");
    Write("expected/shared.txt", shared);
    Run("xorriso -osirrox on -indev " + quoted + " -extract / '" + Path("out") + "'");
    // A recursive diff fails on a missing or an extra file as well as on different contents, so
    // the ISO side must hold exactly these two files.
    Run("diff -r '" + Path("expected") + "' '" + Path("out") + "'");

    // The shared file's ISO record points into the Mac volume.
    const long isoSectors = hybrid.GetISOPart()->GetNumSectors();
    const std::string find = Run("xorriso -indev " + quoted + " -find /shared.txt -exec report_lba --");
    const size_t at = find.find("File data lba:");
    ASSERT_NE(at, std::string::npos) << find;
    // After the colon the line reads like "0 , 450 , 35": an extent number, a comma, then the
    // first sector. Two words are skipped and the third, here 450, is kept.
    std::istringstream fields(find.substr(find.find(':', at) + 1));
    std::string ignored, lba;
    fields >> ignored >> ignored >> lba;
    const long sector = std::stol(lba);
    EXPECT_GE(sector, isoSectors);
    EXPECT_EQ(image.compare(size_t(sector) * 2048, shared.size(), shared), 0);

    // The 1 picks the first HFS partition, so this also shows that the partition map of the image
    // leads to the Mac volume.
    Hfs("hmount " + quoted + " 1");
    const std::string mac = Hfs("hls -R");
    Hfs("humount");
    EXPECT_NE(mac.find("shared.txt"), std::string::npos) << mac;
    EXPECT_NE(mac.find("big.bin"), std::string::npos) << mac;
}

// The parts are kept as tracks + 1000 and + 2000; reopened, the Mac part
// names its volume again and an unchanged ISO part stays unchanged.
TEST_F(MacVolumeContentTest, AHybridKeepsItsPartsAsTwoTracks) {
    if (!MountScratchVolume()) return;
    Write("vol/file.txt", "x");
    Write("readme.txt", "iso side\n");
    HFSScratchVolume();
    CDataHybrid hybrid;
    EXPECT_EQ(hybrid.GetMacPart()->GetOptions().optimizeLock, tVolumeOptions::kForceOptimize);
    TFSSpec root(fVolume, fsRtDirID), readme(Path("readme.txt").c_str());
    ASSERT_EQ(hybrid.UseFSSpec(&root, nullptr), noErr);
    ASSERT_EQ(hybrid.UseISOFSSpec(&readme, nullptr), noErr);
    // Saved without a volume but with the option at 2, which differs from a new content's 1. When
    // track 5 is read back below, a 1 shows that the whole record was passed over.
    CDataHFSVolume empty;
    empty.GetOptions().optimize = 2;
    {
        // The block ends the saver's life before the file is opened for reading. ExchangeFiles
        // completes the save, and only after it is the content expected to count as unchanged.
        CKavorSaver saver(TFSSpec(Path("Disc.kavor").c_str()));
        hybrid.Save(saver, 1);
        empty.Save(saver, 5);
        saver.ExchangeFiles();
    }
    EXPECT_FALSE(hybrid.WasChanged());
    CResFile file;
    file.SetResolveAlias(false);
    file.Specify(TFSSpec(Path("Disc.kavor").c_str()));
    file.Open(1);
    CKavorSaver reader(&file, false);
    EXPECT_EQ(reader.GetTrackConfigurationSize(1 + CDataHybrid::kMacTrackOffset), tVolumeOptions::kRecordSize);
    CDataHybrid back;
    ASSERT_TRUE(back.Open(reader, 1));
    ASSERT_NE(back.GetMacPart()->GetVolume(), nullptr);
    EXPECT_EQ(back.GetMacPart()->GetVolume()->GetVRefNum(), fVolume);
    EXPECT_FALSE(back.GetISOPart()->WasChanged());
    EXPECT_EQ(back.GetISOPart()->GetNumSectors(), hybrid.GetISOPart()->GetNumSectors());
    // A record without a volume is ignored: the options stay a new content's.
    CDataHFSVolume none;
    EXPECT_TRUE(none.Open(reader, 5));
    EXPECT_EQ(none.GetVolume(), nullptr);
    EXPECT_EQ(none.GetOptimizeOption(), 1);
}

// The plain resolver places a fork where the volume's catalog on its device
// says; a fork in several extents has no one place and is reported.
TEST_F(MacVolumeContentTest, TheResolverReadsForkPlacesFromTheVolumesCatalog) {
    if (!MountScratchVolume()) return;
    // The resolver looks in two places: the mounted tmpfs for the file asked for, and the catalog
    // on the device for where its fork lies. Files of the same names and sizes are therefore put
    // both in the folder and in this image.
    Run("truncate -s 1600K '" + Path("frag.img") + "'");
    Hfs("hformat -l Frag '" + Path("frag.img") + "'");
    Write("block.bin", std::string(102400, 'b'));
    Write("vol/big.bin", std::string(307200, 'g'));
    Write("vol/f1.bin", std::string(102400, 'b'));
    Write("big.bin", std::string(307200, 'g'));
    Hfs("hmount '" + Path("frag.img") + "'");
    // Every other file of a full volume deleted: a large file fills the holes.
    for (int i = 1; i <= 15; ++i) {
        int status = 0;
        RunCommand("HOME='" + fRoot + "' hcopy -r '" + Path("block.bin") + "' :f" + std::to_string(i) + ".bin 2>&1",
                   &status);
        if (status != 0) break;
    }
    // Each deleted file leaves a hole of 100K between two that stay. The 300K file copied next
    // does not fit into any one hole and has to be split.
    for (int i : {2, 4, 6, 8, 10}) Hfs("hdel :f" + std::to_string(i) + ".bin");
    Hfs("hcopy -r '" + Path("big.bin") + "' :big.bin");
    Hfs("humount");
    FSTestingSetVolumeDevice(fVolume, Path("frag.img").c_str());
    FSTestingSetVolumeSignature(fVolume, 0x4244);

    CHFSResolver resolver(fVolume, 0, 1000, 10, TCFString("Frag"));
    long sector = 0;
    Int64 length = 0;
    // f1.bin is the first file: allocation block 48 of 512 bytes.
    EXPECT_EQ(resolver.GetDataForkInfo(fsRtDirID, reinterpret_cast<const unsigned char*>("\006f1.bin"), &sector,
                                       &length),
              noErr);
    // Block 48 of 512 bytes begins at byte 24576, which is sector 12 of 2048 bytes. The 10 handed
    // to the resolver as the start of the volume is added, giving 22.
    EXPECT_EQ(sector, 48 / 4 + 10);
    EXPECT_EQ(length.Value(), 102400);
    try {
        // The name is a Pascal string whose first byte is its length, 7 for big.bin. An octal
        // escape ends after three digits, so the letter that follows is not drawn into it.
        resolver.GetDataForkInfo(fsRtDirID, reinterpret_cast<const unsigned char*>("\007big.bin"), &sector, &length);
        ADD_FAILURE() << "a fragmented fork was placed";
    } catch (const LException& e) {
        // The exception carries 1, while the -50 behind it appears only in the alert's text, so
        // both are checked.
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
    EXPECT_NE(LastAlert().find("big.bin"), std::string::npos) << LastAlert();
    EXPECT_NE(LastAlert().find("-50"), std::string::npos) << LastAlert();
}

// Dialog 1002 headless: the lock freezes the optimise box, a double click on
// an unusable volume tells why and keeps the dialog, auto-start files in a
// folder, of a folder or of 12 characters are refused.
TEST_F(MacVolumeContentTest, TheVolumeDialogTellsWhyAndRefusesAutoStartFiles) {
    if (!MountScratchVolume()) return;
    RunCommand("mkdir -p '" + Path("vol/Folder") + "'");
    Write("vol/Folder/inner", "x");
    Write("vol/Twelve chars", "x");
    Write("vol/Start", "x");
    CDataHFSVolume content;
    content.GetOptions().optimize = 0;
    content.GetOptions().optimizeLock = tVolumeOptions::kForceOptimize;
    // A failed ASSERT inside the step only leaves the step and not the test. The flag, set on its
    // last line, proves that all of it ran.
    bool checked = false;
    // The step is queued before the dialog is opened, because DoSelectDLOG runs the dialog and
    // returns only when it is over. The step acts as the user in between.
    fApplication->steps.push_back([&] {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* dialog = front ? dynamic_cast<CSelectVolumeDLOG*>(front->GetDirector()) : nullptr;
        ASSERT_NE(dialog, nullptr);
        // The content asked for a copy, but its lock forces optimising, so the box is on and takes
        // no clicks.
        EXPECT_EQ(dialog->GetOptimizeBox()->GetValue(), 1);
        EXPECT_FALSE(dialog->GetOptimizeBox()->GetWantsClicks());
        CVolList* list = dialog->GetList();
        long unusable = 0;
        for (long row = 1; row <= list->GetNumRows() && !unusable; ++row)
            if (list->GetRow(row).reasons) unusable = row;
        ASSERT_NE(unusable, 0);
        // Rows are counted from 1 in GetRow and from 0 in a cell, and a Point gives the vertical
        // part first.
        list->SelectCell(Point{short(unusable - 1), 0}, false, false);
        const size_t before = fAlerts.shown.size();
        dialog->DoCommand(CSelectVolumeDLOG::kDoubleClickCommand);
        EXPECT_EQ(fAlerts.shown.size(), before + 1);
        EXPECT_EQ(CWindow::FromMacWindow(FrontWindow()), front);

        struct Case {
            const char* path;
            const char* why;
        } cases[] = {{"vol/Folder", "A folder"}, {"vol/Folder/inner", "at the top"}, {"vol/Twelve chars", "11 characters"}};
        // A refused file must leave no trace, so the box and the name are looked at after each
        // alert. No valid name is set until the loop is over; otherwise an old name could hide a
        // fault.
        for (const Case& c : cases) {
            dialog->SetAutoStartSpec(TFSSpec(Path(c.path).c_str()));
            EXPECT_NE(LastAlert().find(c.why), std::string::npos) << c.path << ": " << LastAlert();
            EXPECT_EQ(dialog->GetAutoStartBox()->GetValue(), 0) << c.path;
            EXPECT_TRUE(dialog->GetAutoStartName().IsEmpty()) << c.path;
        }
        dialog->SetAutoStartSpec(TFSSpec(Path("vol/Start").c_str()));
        EXPECT_EQ(dialog->GetAutoStartBox()->GetValue(), 1);
        EXPECT_EQ(Utf8(dialog->GetAutoStartName()), "Start");
        checked = true;
    });
    EXPECT_FALSE(content.DoSelectDLOG());
    EXPECT_TRUE(checked);
}

// A copied HFS Plus volume: the ISO record of a shared file points where the
// volume's own catalog places the file on its device.
TEST_F(MacVolumeContentTest, ACopiedVolumeSharesFilesWhereItsCatalogPlacesThem) {
    if (!MountScratchVolume()) return;
    RunCommand("mkdir -p '" + Path("vol/Docs") + "'");
    std::string shared(50000, 0);
    for (size_t i = 0; i < shared.size(); ++i) shared[i] = char('A' + i % 19);
    Write("vol/Docs/shared.txt", shared);
    Write("vol/other.bin", std::string(20000, 'o'));
    CHFSBuilder plus;
    plus.SetFileSystemType(CHFSBuilder::kHFSPlus);
    // Without a partition map the image begins with the volume itself, as a partition's own device
    // would. The file places in its catalog then count from the start of the device.
    plus.SetCreatePartitionMap(false);
    ASSERT_EQ(isotest::AddFolder(plus, Path("vol"), "PlusVol"), noErr);
    isotest::WriteImage(plus, Path("plus.img"));
    FSTestingSetVolumeDevice(fVolume, Path("plus.img").c_str());
    FSTestingSetVolumeSignature(fVolume, 0x482B);

    fRecorder.fFree = 400000;
    gRecorder = &fRecorder;
    CDataHybrid hybrid;
    hybrid.GetMacPart()->GetOptions().optimize = 0;
    ASSERT_TRUE(hybrid.GetMacPart()->UseVolume(fVolume, false));
    hybrid.NewMacVolume();
    // Unlike the hformat volume of 512-byte blocks, this one is not switched to rebuilding. The
    // test depends on that, since otherwise the places would come from a new layout and not from
    // the catalog on the device.
    ASSERT_EQ(hybrid.GetMacPart()->GetOptimizeOption(), 0);
    hybrid.GetISOPart()->GetBuilder()->SetNaming(CISOBuilder::kNamingJoliet);
    TFSSpec sharedFile(Path("vol/Docs/shared.txt").c_str());
    ASSERT_EQ(hybrid.UseISOFSSpec(&sharedFile, nullptr), noErr);
    hybrid.PrepareToWrite(nullptr);

    hybrid.GetBuilder()->SetData(hybrid.GetMacPart()->GetVolume(), hybrid.GetISOPart()->GetBuilder());
    int fd = open(Path("hybrid.iso").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    isotest::FileSectorizer sectorizer(fd, 2048);
    ASSERT_EQ(hybrid.GetBuilder()->Build(&sectorizer), noErr);
    sectorizer.Finish();
    close(fd);
    const std::string image = Read("hybrid.iso");
    const std::string quoted = "'" + Path("hybrid.iso") + "'";
    Run("xorriso -osirrox on -indev " + quoted + " -extract /shared.txt '" + Path("back.txt") + "'");
    EXPECT_EQ(Read("back.txt") == shared, true);
    const std::string find = Run("xorriso -indev " + quoted + " -find /shared.txt -exec report_lba --");
    const size_t at = find.find("File data lba:");
    ASSERT_NE(at, std::string::npos) << find;
    std::istringstream fields(find.substr(find.find(':', at) + 1));
    std::string ignored, lba;
    fields >> ignored >> ignored >> lba;
    EXPECT_GE(std::stol(lba), hybrid.GetISOPart()->GetNumSectors());
    // The hfsutils cannot read HFS Plus, so fls lists the Mac side. It takes its offset in units
    // of 512 bytes, four to a sector: an ISO part of 200 sectors puts the volume at 800.
    const std::string listing = Run("fls -r -o " + std::to_string(hybrid.GetISOPart()->GetNumSectors() * 4) + " " + quoted);
    EXPECT_NE(listing.find("shared.txt"), std::string::npos) << listing;
}

// A block-for-block copy is written unmounted and mounted again after; a
// volume that stays mounted stops the write before anything is read.
TEST_F(MacVolumeContentTest, ACopiedVolumeIsUnmountedWhileItIsWritten) {
    // A volume of its own: the scratch folder may lie on the startup volume,
    // which is only ever rebuilt.
    if (!MountScratchVolume()) return;
    SetCurrentClock(&fClock);
    Run("truncate -s 1600K '" + Path("device.img") + "'");
    Hfs("hformat -l Device '" + Path("device.img") + "'");
    const short volume = fVolume;
    FSTestingSetVolumeDevice(volume, Path("device.img").c_str());
    FSTestingSetVolumeSignature(volume, 0x4244);
    PutOnDisk7(volume);
    CDataHFSVolume content;
    content.GetOptions().optimize = 0;
    ASSERT_TRUE(content.UseVolume(volume, false));
    ASSERT_EQ(content.GetOptimizeOption(), 0);
    EXPECT_FALSE(content.GetDrive().IsEmpty());
    // The size is that of the partition, 5 MB, and not the 6 MB of the disk around it.
    EXPECT_EQ(content.GetDrive().GetSize(), 5 << 20);

    fDisks.SetFailure("disk7s1", fBsyErr);
    // The error is the silent one because the alert has already told the reason. The volume must
    // still be mounted, as the failed attempt may not leave it half released.
    EXPECT_EQ(CodeOf([&] { content.PrepareToWrite(nullptr); }), kSilentErr);
    EXPECT_NE(LastAlert().find("is in use and cannot be unmounted"), std::string::npos) << LastAlert();
    EXPECT_TRUE(content.GetVolume()->IsMounted());
    // 1600K make 3200 blocks of 512 bytes, so the size is known although the preparation failed.
    EXPECT_EQ(content.GetVolume()->GetNum512Blocks(), 3200);
    // The descriptor is -1, so nothing could be written here in any case. Build is expected to
    // give up with an error before it gets that far.
    isotest::FileSectorizer none(-1, 2048);
    EXPECT_EQ(content.GetVolume()->Build(&none), paramErr) << "an unprepared copy reads nothing";

    fDisks.SetFailure("disk7s1", noErr);
    content.PrepareToWrite(nullptr);
    EXPECT_FALSE(content.GetVolume()->IsMounted());
    content.DoneWriting();
    EXPECT_TRUE(content.GetVolume()->IsMounted());
    EXPECT_EQ(content.GetVolumeInDrive(), volume);
    // The refused attempt is in the list too, which is why two unmounts stand before the single
    // mount.
    EXPECT_EQ(fDisks.Requests(),
              (std::vector<std::string>{"unmount disk7s1", "unmount disk7s1", "mount disk7s1"}));
}

// The rebuilt volume's disk and partition stay locked from preparation until
// the write is done.
TEST_F(MacVolumeContentTest, AnOptimisedVolumeStaysLockedUntilWritten) {
    if (!MountScratchVolume()) return;
    SetCurrentClock(&fClock);
    Write("vol/note.txt", "a note");
    Run("truncate -s 1600K '" + Path("device.img") + "'");
    Hfs("hformat -l Device '" + Path("device.img") + "'");
    FSTestingSetVolumeDevice(fVolume, Path("device.img").c_str());
    FSTestingSetVolumeSignature(fVolume, 0x4244);
    PutOnDisk7(fVolume);
    CDataHFSVolume content;
    content.GetOptions().optimize = 1;
    ASSERT_TRUE(content.UseVolume(fVolume, false));
    content.PrepareToWrite(nullptr);
    EXPECT_TRUE(content.GetVolume()->IsPrepared());
    // Both the partition and its disk count as locked. The lock is needed because the rebuilt
    // layout describes files that are read from the mounted volume while writing; DoneWriting has
    // to release it.
    EXPECT_EQ(UMountUtils::GetDiskStatus("disk7s1"), UMountUtils::kBothLocked);
    content.DoneWriting();
    EXPECT_EQ(UMountUtils::GetDiskStatus("disk7s1"), 0);
    EXPECT_TRUE(fDisks.Requests().empty()) << "a rebuilt volume stays mounted";
}

// The list shows a volume's drive size, but a Mac volume's own size (and a
// volume's own on no drive at all); a volume has an icon, a gone one none.
TEST_F(MacVolumeContentTest, TheListShowsDriveSizesAndVolumeIcons) {
    if (!MountScratchVolume()) return;
    // Asks for the volume's data afresh on each call, so that a changed signature or device name
    // shows in the next answer.
    auto size = [&] {
        HParamBlockRec pb{};
        pb.volumeParam.ioVRefNum = fVolume;
        EXPECT_EQ(PBHGetVInfoSync(&pb), noErr);
        return CVolList::VolumeSize(fVolume, pb);
    };
    const SInt64 own = size();
    // The tmpfs was mounted with 64 MB. Once it is put on disk7 the drive's 5 MB are shown, and
    // after it reports HFS its own 64 MB again.
    EXPECT_EQ(own, 64 << 20) << "the tmpfs lies on no drive";
    PutOnDisk7(fVolume);
    EXPECT_EQ(size(), 5 << 20);
    FSTestingSetVolumeSignature(fVolume, 0x4244);
    EXPECT_EQ(size(), own);

    OpaqueIconRef* icon = GetVolumeIcon(fVolume);
    EXPECT_NE(icon, nullptr);
    if (icon) ReleaseIconRef(icon);
    EXPECT_EQ(GetVolumeIcon(12345), nullptr);
}

// As root, with a loop device as the copy's device: unmounted it is copied;
// once something mounts it writable the copy is refused before anything is
// read; mounted read-only it is read again.
TEST_F(MacVolumeContentTest, ACopyRefusesADeviceMountedWritable) {
    if (geteuid() != 0) {
        std::printf("[  SKIPPED ] loop devices need root\n");
        return;
    }
    if (!MountScratchVolume()) return;
    Run("truncate -s 1600K '" + Path("device.img") + "'");
    Hfs("hformat -l Device '" + Path("device.img") + "'");
    // losetup prints the device it chose and a line end, which is cut off below. Its errors are
    // dropped, so a failure leaves a text that does not begin with /dev/loop and the test is
    // skipped.
    std::string loop = RunCommand("losetup --find --show '" + Path("device.img") + "' 2>/dev/null");
    while (!loop.empty() && loop.back() == '\n') loop.pop_back();
    if (loop.rfind("/dev/loop", 0) != 0) {
        std::printf("[  SKIPPED ] no loop device here\n");
        return;
    }
    const std::string point = Path("ext");
    // A destructor does the clean-up, so it also happens when an ASSERT leaves the test early. It
    // unmounts first, because a device in use cannot be let go, and it runs before TearDown
    // deletes the image.
    struct Detach {
        std::string loop, point;
        ~Detach() { RunCommand("umount '" + point + "' 2>/dev/null; losetup -d " + loop); }
    } detach{loop, point};
    FSTestingSetVolumeDevice(fVolume, loop.c_str());
    FSTestingSetVolumeSignature(fVolume, 0x4244);
    CDataHFSVolume content;
    content.GetOptions().optimize = 0;
    ASSERT_TRUE(content.UseVolume(fVolume, false));
    content.PrepareToWrite(nullptr);
    EXPECT_EQ(content.GetVolume()->GetNum512Blocks(), 3200);

    // The new ext2 file system overwrites the HFS volume on the same device. The content still
    // holds the volume it took before, so the next preparation meets a device that has changed
    // under it.
    Run("mkfs.ext2 -q " + loop + " && mkdir -p '" + point + "' && mount " + loop + " '" + point + "'");
    EXPECT_EQ(CodeOf([&] { content.PrepareToWrite(nullptr); }), paramErr);
    EXPECT_NE(LastAlert().find("mounted with write access"), std::string::npos) << LastAlert();
    const size_t alerts = fAlerts.shown.size();
    Run("mount -o remount,ro '" + point + "'");
    // Both refusals carry the same code, so the alert count tells them apart. No new alert means
    // that the check for write access was passed and the reading itself failed.
    EXPECT_EQ(CodeOf([&] { content.PrepareToWrite(nullptr); }), paramErr) << "read, and found not to be HFS";
    EXPECT_EQ(fAlerts.shown.size(), alerts);
}

// With a second disk volume listed, whichever row is chosen is the volume the
// list answers, not only the first.
TEST_F(MacVolumeContentTest, TheVolumeListAnswersTheChosenRow) {
    if (geteuid() != 0) {
        std::printf("[  SKIPPED ] loop devices need root\n");
        return;
    }
    Run("truncate -s 4M '" + Path("ext.img") + "' && mkfs.ext2 -q -F '" + Path("ext.img") + "'");
    const std::string point = Path("ext");
    RunCommand("mkdir -p '" + point + "'");
    int status = 0;
    RunCommand("mount -o loop '" + Path("ext.img") + "' '" + point + "' 2>/dev/null", &status);
    if (status != 0) {
        std::printf("[  SKIPPED ] no loop device or ext2 here\n");
        return;
    }
    // Takes the disk off the folder before TearDown deletes it, even when an ASSERT ends the test
    // early.
    struct Unmount {
        std::string point;
        ~Unmount() { RunCommand("umount '" + point + "'"); }
    } unmount{point};
    FSVolumeTable::Shared().Refresh();
    const short ext = TFSSpec(point.c_str()).GetVolume();
    // A usable volume past the first row: the disk reports HFS.
    FSTestingSetVolumeSignature(ext, 0x4244);
    CDataHFSVolume content;
    bool checked = false;
    fApplication->steps.push_back([&] {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* dialog = front ? dynamic_cast<CSelectVolumeDLOG*>(front->GetDirector()) : nullptr;
        ASSERT_NE(dialog, nullptr);
        CVolList* list = dialog->GetList();
        ASSERT_GT(list->GetNumRows(), 1);
        // These reasons do not keep a volume from being chosen for an HFS disc. A startup volume
        // with no other reason answers 0 to GetSelectedVolume, but its own number to
        // GetSelectedHFSVolume.
        const UInt32 notForHFS = CVolList::kSystemVolume | CVolList::kApplicationVolume | CVolList::kShared;
        bool extListed = false;
        for (long row = 1; row <= list->GetNumRows(); ++row) {
            const CVolList::Row r = list->GetRow(row);
            // The row must lie past the first. A list that answered its first row whatever was
            // chosen would otherwise not be found out.
            if (r.vRefNum == ext && row > 1) {
                extListed = true;
                EXPECT_EQ(r.reasons, 0u);
            }
            list->SelectCell(Point{short(row - 1), 0}, false, false);
            EXPECT_EQ(list->GetSelectedVolume(false), r.reasons ? 0 : r.vRefNum) << row;
            EXPECT_EQ(list->GetSelectedHFSVolume(), (r.reasons & ~notForHFS) ? 0 : r.vRefNum) << row;
        }
        EXPECT_TRUE(extListed);
        checked = true;
    });
    EXPECT_FALSE(content.DoSelectDLOG());
    EXPECT_TRUE(checked);
}

} // namespace
