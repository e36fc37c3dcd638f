// The CD Extra folder of a Mac volume: made from an album content file, and
// the finished tree written back into it.
#include "src/contents/cdextra/CCDplus.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISONode.h"
#include "src/contents/cdextra/CQuACReader.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"

#include <cstring>
#include <memory>

namespace {

constexpr short kFolderMessages = 24001, kFileInTheWayItem = 1;

} // namespace

// Builds the whole folder in a temporary builder and then writes it to the volume that holds the
// album file. The builder is declared first so that it outlives the reader and the CCDplus object
// that work with it.
void CCDplus::ProcessQuacFile(const TFSSpec& file) {
    std::unique_ptr<CISOBuilder> builder(CreateNewISOBuilder(nullptr));
    CQuACReader reader(file);
    CCDplus files(builder.get(), &reader);
    files.CheckDirectories(false);
    files.CreateFromQuAC();
    files.CheckAUTORUN();
    files.CheckPictureIntegrity();
    if (OSErr err = builder->CreateISONames(0, true)) LException::Throw(err);
    DumpToVolume(builder.get(), file.GetVolume());
}

// Finds or makes the folder. One that exists is returned with its contents untouched, so the tree
// can be written again over an earlier one; a file of the same name stops the work with a message.
TFSSpec CCDplus::MyCreateDirectory(const TFSSpec& parent, const TCFString& name) {
    FSRef parentRef;
    if (!parent.GetFSRef(parentRef)) LException::Throw(dirNFErr);
    TFSSpec folder(parentRef, name);
    if (folder.Exists()) {
        if (folder.IsFolder()) return folder;
        UMessenger::ParamText(TCFString(), name, TCFString(), TCFString());
        UMessenger::PostMessage(kFolderMessages, kFileInTheWayItem);
        LException::Throw(kSilentErr);
    }
    HFSUniStr255 unicode;
    name.HFSUniStr(unicode);
    FSRef made;
    if (OSErr err = FSCreateDirectoryUnicode(&parentRef, unicode.length, unicode.unicode, 0, nullptr, &made, nullptr,
                                             nullptr))
        LException::Throw(err);
    return TFSSpec(made);
}

// The file's length becomes its data's: a longer file made before keeps no
// tail of its old contents.
void CCDplus::FileToHFS(const TFSSpec& folder, const tISONode& node) {
    // Only nodes whose contents are held in memory are written. For the others nothing on the
    // volume is touched.
    if (!(node.flagsC & kISONodeMemoryFile) || !node.dataSource) return;
    FSRef folderRef;
    if (!folder.GetFSRef(folderRef)) LException::Throw(dirNFErr);
    const TCFString name(node.macName);
    CBigFile file(TFSSpec(folderRef, name), false);
    if (!file.ExistsOnDisk()) {
        // The first four bytes are the type and the next four the creator, highest byte first: 54
        // 45 58 54 becomes 'TEXT'. They are used only for a new file, so an existing one keeps its
        // own.
        const UInt32 type = (UInt32(node.finderInfo[0]) << 24) | (node.finderInfo[1] << 16) | (node.finderInfo[2] << 8) |
                            node.finderInfo[3];
        const UInt32 creator = (UInt32(node.finderInfo[4]) << 24) | (node.finderInfo[5] << 16) |
                               (node.finderInfo[6] << 8) | node.finderInfo[7];
        file.CreateNew(creator, type);
    }
    Handle data = static_cast<Handle>(node.dataSource);
    const long length = GetHandleSize(data);
    file.Open(fsRdWrPerm);
    // Whatever fails while writing, the file is closed before the error goes on to the caller.
    try {
        file.SetLength(Int64(length));
        if (length > 0) file.Write(*data, length, Int64(0));
    } catch (...) {
        file.Close();
        throw;
    }
    file.Close();
}

// Writes the files of this directory, then, from the top level only, goes into its subdirectories.
// Files more than one folder down are therefore not written. Node numbers start at 1.
void CCDplus::LoopBuilder(CISOBuilder& builder, const TFSSpec& folder, UInt32 dir, bool top) {
    CISODir* d = builder.FindDir(dir, true);
    if (!d) LException::Throw(paramErr);
    const long count = builder.GetNumSubnodes(dir);
    for (long i = 1; i <= count; ++i)
        if (tISONode* node = d->GetNodePtr(i); node && !node->subdirectory) FileToHFS(folder, *node);
    if (!top) return;
    for (long i = 1; i <= count; ++i) {
        // A subdirectory ID of 0 marks a file, which the first loop has dealt with.
        tISO9660Node info{};
        if (builder.GetNodeInfo(dir, i, info) != noErr || info.subdirectoryID == 0) continue;
        TCFString name;
        if (OSErr err = builder.GetName(dir, i, name)) LException::Throw(err);
        LoopBuilder(builder, MyCreateDirectory(folder, name), info.subdirectoryID, false);
    }
}

void CCDplus::DumpToVolume(CISOBuilder* builder, short volume) {
    const TFSSpec root(volume, fsRtDirID);
    const TFSSpec folder = MyCreateDirectory(root, TCFString(kMessages, kFolderNameItem));
    LoopBuilder(*builder, folder, builder->GetRoot() ? builder->GetRoot()->GetID() : 0, true);
}

// Looks only at the items directly in the volume's root, and knows an album file by its Finder
// type, not its name. The first error ends the list, which is how the index running past the last
// item shows.
std::vector<TFSSpec> CCDplus::FindQuACFiles(short volume) {
    std::vector<TFSSpec> found;
    for (short index = 1;; ++index) {
        // The block is set up afresh in each round because the call writes its results into it;
        // ioDirID, for one, comes back with the item's own ID and would send the next round
        // elsewhere.
        CInfoPBRec pb{};
        Str255 name = {0};
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = volume;
        pb.hFileInfo.ioDirID = fsRtDirID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) continue;
        if (pb.hFileInfo.ioFlFndrInfo.fdType == CQuACReader::kFileType)
            found.emplace_back(volume, fsRtDirID, TCFString(name));
    }
    return found;
}
