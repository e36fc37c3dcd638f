// Resource files reached by FSSpec and FSRef: the resource fork in the
// AppleDouble partner (read here by an independent parser) or the data fork.
#include "FilesTestSupport.h"

#include "base/MacMemory.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"

#include <cstring>

namespace {

using ResourceRouteTest = ScratchFolder;

// Finds the resource fork in an AppleDouble file and lists its resources as
// "TYPE id size hexdata", from the classic layout's header and map.
const char* kResourceLister = R"(
import struct, sys
ad = open(sys.argv[1], 'rb').read()
count, = struct.unpack('>H', ad[24:26])
fork = None
for i in range(count):
    eid, off, length = struct.unpack('>III', ad[26 + 12 * i: 38 + 12 * i])
    if eid == 2:
        fork = ad[off:off + length]
dataOff, mapOff, dataLen, mapLen = struct.unpack('>IIII', fork[:16])
m = fork[mapOff:mapOff + mapLen]
typeListOff, nameListOff = struct.unpack('>HH', m[24:28])
types = m[typeListOff:]
ntypes = struct.unpack('>H', types[:2])[0] + 1
for t in range(ntypes):
    rtype, n, refOff = struct.unpack('>4sHH', types[2 + 8 * t: 10 + 8 * t])
    for r in range(n + 1):
        ref = types[refOff + 12 * r: refOff + 12 * r + 12]
        rid, nameOff, attrs_off = struct.unpack('>hHI', ref[:8])
        doff = attrs_off & 0xFFFFFF
        size, = struct.unpack('>I', fork[dataOff + doff: dataOff + doff + 4])
        data = fork[dataOff + doff + 4: dataOff + doff + 4 + size]
        print(rtype.decode('mac_roman'), rid, size, data.hex())
)";

Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST_F(ResourceRouteTest, ASpecMakesAFileWithAResourceForkOthersCanRead) {
    FSRef folderRef = Ref();
    FSCatalogInfo folder{};
    FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID | kFSCatInfoVolume, &folder, nullptr, nullptr, nullptr);
    FSSpec spec{};
    FSMakeFSSpec(folder.volume, folder.nodeID,
                 reinterpret_cast<const unsigned char*>("\x03"
                                                        "Doc"),
                 &spec);
    FSpCreateResFile(&spec, 'ZAv3', 'ZaZA', 0);
    ASSERT_EQ(ResError(), noErr);
    FSpCreateResFile(&spec, 'ZAv3', 'ZaZA', 0);
    EXPECT_EQ(ResError(), dupFNErr) << "the map is there already";

    short previous = CurResFile();
    ResFileRefNum file = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(file, 0) << ResError();
    AddResource(HandleOf("disc record"), 'DISC', 1, reinterpret_cast<const unsigned char*>("\x00"));
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(file);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), previous);

    std::string out = RunPython(kResourceLister, {Path("._Doc")});
    EXPECT_EQ(out, "DISC 1 11 64697363207265636f7264\n");
    FSRef ref = Ref("Doc");
    FSCatalogInfo info{};
    FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    EXPECT_EQ(finder.fileType, OSType('ZaZA'));
    EXPECT_EQ(finder.fileCreator, OSType('ZAv3'));
    EXPECT_EQ(ReadFile("Doc"), "") << "the data fork is untouched";

    file = FSOpenResFile(&ref, fsRdPerm);
    ASSERT_GT(file, 0);
    Handle h = Get1Resource('DISC', 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h, GetHandleSize(h)), "disc record");
    CloseResFile(file);
}

TEST_F(ResourceRouteTest, DataForkResourceFilesAndMissingFiles) {
    FSRef folder = Ref(), made;
    std::vector<UniChar> name = Units("Flat.rsrc");
    HFSUniStr255 data;
    FSGetDataForkName(&data);
    ASSERT_EQ(FSCreateResourceFile(&folder, name.size(), name.data(), 0, nullptr, data.length, data.unicode,
                                   &made, nullptr),
              noErr);
    EXPECT_GT(ReadFile("Flat.rsrc").size(), 0u);
    EXPECT_FALSE(Exists("._Flat.rsrc"));
    ResFileRefNum file = 0;
    ASSERT_EQ(FSOpenResourceFile(&made, data.length, data.unicode, fsRdPerm, &file), noErr);
    CloseResFile(file);

    FSSpec missing{};
    FSCatalogInfo info{};
    FSGetCatalogInfo(&folder, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr, nullptr);
    FSMakeFSSpec(info.volume, info.nodeID,
                 reinterpret_cast<const unsigned char*>("\x04"
                                                        "None"),
                 &missing);
    EXPECT_EQ(FSpOpenResFile(&missing, fsRdPerm), -1);
    EXPECT_EQ(ResError(), fnfErr);
}

} // namespace
