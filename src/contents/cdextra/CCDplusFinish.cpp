// Finishing the CD Extra files once the session's tree is laid out: INFO.CDP
// at sector 75, and the places of the files its records and the SUB_INFO
// packets name.
#include "src/contents/cdextra/CCDplus.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISONode.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"

#include <cstring>
#include <memory>

namespace {

// These are item numbers in message list kMessages and must stay in step with that list's entries.
enum : short { kTooManyDirectorySectorsItem = 1, kNotInformationItem = 2, kMissingItem = 3, kNoPictureItem = 5,
               kNoFolderItem = 7, kCheckFailedItem = 11, kInfoSizeItem = 16 };
// A damaged file's walk: the message of damaged data.
constexpr short kDamageMessages = 213, kDamagedItem = 8;
constexpr long kInfoCDPSector = 75;
// 16 << 20 is 16,777,216 bytes. Disk files are read whole into one handle, so a larger one is
// turned away before any memory is asked for.
constexpr long kMaxLoadedFile = 16 << 20;

TCFString Name(const std::string& text) { return TCFString(text.c_str()); }

[[noreturn]] void Stop(short list, short item, const TCFString& p1 = TCFString(), const TCFString& p2 = TCFString()) {
    // The parameters must be set before the message that uses them is posted. p1 and p2 take the
    // second and third places; the outer two stay empty.
    UMessenger::ParamText(TCFString(), p1, p2, TCFString());
    UMessenger::PostMessage(list, item);
    LException::Throw(kSilentErr);
}

std::string Utf8(const TCFString& text) {
    char buffer[1024] = {};
    // Offering one byte less than the zero-filled buffer holds keeps a zero at its end for the
    // conversion to std::string.
    text.UTF8(sizeof buffer - 1, buffer);
    return buffer;
}

} // namespace

// The handle returned still belongs to the tree: callers write into it but must not dispose of it.
// A folder of that name gives null, just as a missing file does.
Handle CCDplus::LoadFileData(UInt32 dir, const TCFString& name) {
    CISODir* d = fBuilder->FindDir(dir, true);
    tISO9660Node info{};
    if (!d || fBuilder->GetNodeInfo(dir, name, info) != noErr || info.subdirectoryID != 0) return nullptr;
    tISONode* node = d->GetNodePtr(info.index);
    if (node && (node->flagsC & kISONodeMemoryFile)) return static_cast<Handle>(node->dataSource);
    // A file of the Mac volume: its data becomes a memory file of the tree
    // under the same name, so the places written into it reach the disc.
    CBigFile file(TFSSpec(info.fileRef), false);
    file.Open(fsRdPerm);
    const SInt64 length = file.GetLength().Value();
    if (length > kMaxLoadedFile) Stop(kMessages, kNotInformationItem, name, Name("CDPLUS"));
    Handle data = NewHandle(long(length));
    if (!data) LException::Throw('nilP');
    try {
        if (length > 0) file.Read(*data, long(length), Int64(0));
    } catch (...) {
        DisposeHandle(data);
        throw;
    }
    file.Close();
    // The disk file's node must go before the memory file can take its name. Until AddMemoryFile
    // succeeds the handle is still this method's, so both failures dispose of it.
    if (OSErr err = fBuilder->Remove(dir, name)) {
        DisposeHandle(data);
        LException::Throw(err);
    }
    if (OSErr err = fBuilder->AddMemoryFile(dir, name, data, true, nullptr)) {
        DisposeHandle(data);
        LException::Throw(err);
    }
    return data;
}

// Loads INFO.CDP and each SUB_INFO file it lists into memory, and rebuilds fCountries from the
// records. The later steps depend on this, since an object made without a reader has no languages
// until now.
void CCDplus::TouchCDPFiles() {
    CheckDirectories(false);
    const UInt32 cdplus = GetCDPLUSdir();
    Handle info = LoadFileData(cdplus, Name("INFO.CDP"));
    if (!info) Stop(kMessages, kMissingItem, Name("INFO.CDP"), Name("CDPLUS"));
    // Byte 32 holds the number of languages and is read next, so at least 33 bytes are needed.
    if (GetHandleSize(info) < 33 || std::memcmp(*info, "CD_PLUS ", 8) != 0)
        Stop(kMessages, kNotInformationItem, Name("INFO.CDP"), Name("CDPLUS"));
    fCountries.clear();
    fSubInfo.clear();
    // Read as unsigned, so a count above 127 does not turn negative and skip the loop.
    const int languages = UInt8((*info)[32]);
    for (int i = 0; i < languages; ++i) {
        // The record's place and size must fit the file too.
        if (58 + 10 * i > GetHandleSize(info)) Stop(kMessages, kNotInformationItem, Name("INFO.CDP"), Name("CDPLUS"));
        std::array<char, 2> code{(*info)[48 + 10 * i], (*info)[49 + 10 * i]};
        const std::string name = "SUB_INFO." + CodeText(code.data());
        if (!LoadFileData(cdplus, Name(name))) Stop(kMessages, kMissingItem, Name(name), Name("CDPLUS"));
        tISO9660Node node{};
        // The index is taken after LoadFileData, which may have replaced the file's node with a
        // new one.
        if (OSErr err = fBuilder->GetNodeInfo(cdplus, Name(name), node)) LException::Throw(err);
        fCountries.push_back(code);
        fSubInfo.push_back(UInt32(node.index));
    }
    // Set only when every language has passed, and still the tree's handle: FinalizeCDPFiles
    // writes through it into the file that reaches the disc.
    fInfoCDP = info;
}

// The layout's first file is INFO.CDP, after a run of empty sectors that
// brings it to sector 75.
void CCDplus::DoPolishLayout() {
    CISOLayout* layout = fBuilder->CreateLayout();
    if (!layout) LException::Throw(paramErr);
    const UInt32 cdplus = GetCDPLUSdir();
    tISO9660Node node{};
    if (OSErr err = fBuilder->GetNodeInfo(cdplus, Name("INFO.CDP"), node)) LException::Throw(err);
    layout->SetFilePosition(cdplus, node.index, 1);
    // With 30 directory sectors, 45 empty ones go in front of INFO.CDP. Exactly 75 need none, and
    // more than 75 cannot be made to fit, which stops the run.
    const long before = fBuilder->GetNumDirectorySectors();
    if (before > kInfoCDPSector) Stop(kMessages, kTooManyDirectorySectorsItem);
    if (before < kInfoCDPSector) layout->InsertPaddingSectors(1, kInfoCDPSector - before, 0);
    layout->StoreLayout();
}

// Loading must come first: it can swap disk files for memory files, and the layout should hold the
// nodes that remain.
void CCDplus::FinishCDplusFirst() {
    TouchCDPFiles();
    DoPolishLayout();
}

// Needs the handle and languages gathered by FinishCDplusFirst, and a layout that will not move
// again, because positions are now copied into the files.
void CCDplus::FinishCDplusSecond() {
    FinalizeCDPFiles();
    FinalizePictures();
}

// The builder places files within its session; players read the disc's
// sector numbers, so every place written counts from the disc's start.
void CCDplus::PlaceOf(UInt32 dir, const std::string& name, UInt8* out) {
    // Writes eight bytes to out: the start sector, then the length. A file that is not in the tree
    // throws, so a packet naming missing lyrics ends the run.
    long start = 0;
    Int64 length;
    if (OSErr err = fBuilder->GetNodePosition(dir, Name(name), start, length)) LException::Throw(err);
    WriteBE32(out, UInt32(start + fBuilder->GetSessionStart()));
    WriteBE32(out + 4, length.Lo32());
}

// The visitor gets a pointer into the handle itself, so what it writes changes the file. It must
// not resize or replace that handle, as the size is read only once, before the walk.
template <typename Visit> void CCDplus::WalkPackets(Handle file, const TCFString& name, Visit visit) {
    const long size = GetHandleSize(file);
    if (size < kSubInfoHeader || std::memcmp(*file, "SUB_INFO", 8) != 0)
        Stop(kMessages, kNotInformationItem, name, Name("CDPLUS"));
    const long count = ReadBE16(*file + 44);
    long at = kSubInfoHeader;
    for (long i = 0; i < count; ++i) {
        // The two header bytes are checked before the length is read, and the data before the
        // visitor sees it.
        if (at + 2 > size) Stop(kDamageMessages, kDamagedItem, name);
        const long length = UInt8((*file)[at + 1]);
        if (at + 2 + length > size) Stop(kDamageMessages, kDamagedItem, name);
        visit(UInt8((*file)[at]), reinterpret_cast<UInt8*>(*file + at + 2), length);
        // A packet of 5 data bytes moves on by 2 + 5 + 1 = 8, matching the padding of
        // AppendPacket.
        at += 2 + length + (length & 1);
    }
}

void CCDplus::FinalizeCDPFiles() {
    if (!fInfoCDP || GetHandleSize(fInfoCDP) != kInfoCDPSize) Stop(kMessages, kInfoSizeItem);
    const UInt32 cdplus = GetCDPLUSdir();
    for (size_t i = 0; i < fCountries.size(); ++i) {
        const std::string code = CodeText(fCountries[i].data());
        const std::string name = "SUB_INFO." + code;
        UInt8 place[8];
        PlaceOf(cdplus, name, place);
        // The record begins at 48 + 10 * i with the two-letter code, so the place follows at 50 +
        // 10 * i.
        std::memcpy(*fInfoCDP + 50 + 10 * i, place, 8);
        Handle file = LoadFileData(cdplus, Name(name));
        if (!file) Stop(kMessages, kMissingItem, Name(name), Name("CDPLUS"));
        char digits[2] = {'0', '0'};
        WalkPackets(file, Name(name), [&](UInt8 id, UInt8* data, long length) {
            // Remembers whose block the walk is in. After a 0x01 packet with "07", a 0x21 packet
            // receives the place of LYRICS07 in this language and a 0x40 packet that of
            // TRACK07.MID.
            if (id == 0x01 && length >= 2) std::memcpy(digits, data, 2);
            if ((id == 0x21 || id == 0x40) && length >= 8) {
                const std::string track(digits, 2);
                PlaceOf(cdplus, id == 0x21 ? "LYRICS" + track + "." + code : "TRACK" + track + ".MID", data);
            }
        });
    }
}

void CCDplus::FinalizePictures() {
    CheckDirectories(true);
    const UInt32 cdplus = GetCDPLUSdir();
    for (size_t i = 0; i < fCountries.size(); ++i) {
        const std::string name = "SUB_INFO." + CodeText(fCountries[i].data());
        Handle file = LoadFileData(cdplus, Name(name));
        if (!file) Stop(kMessages, kMissingItem, Name(name), Name("CDPLUS"));
        fPictureIndex = 1;
        char digits[2] = {'0', '0'};
        WalkPackets(file, Name(name), [&](UInt8 id, UInt8* data, long length) {
            // A new block starts its picture search over: the jackets are tried first again, and
            // the scan returns to the first item.
            if (id == 0x01 && length >= 2) {
                std::memcpy(digits, data, 2);
                fPictureIndex = 1;
                fJacketState = 0;
            }
            if (id == 0x30 && length >= kPictureReferenceSize) FinalizePicturePacket(data, digits);
        });
    }
}

// Picks the picture for one 0x30 packet. Within a block, the first packet tries JACKET01 and the
// second JACKET02; a jacket not found sets the state to -1, and the choice falls to the scan
// below, which continues from fPictureIndex.
void CCDplus::FinalizePicturePacket(UInt8* data, const char* digits) {
    const std::string nn(digits, 2);
    std::string looked;
    switch (fJacketState) {
    case 0:
        // For the album's digits "00" this is JACKET01.00J, the name AddJacket gives the front
        // jacket.
        looked = "JACKET01." + nn + "J";
        fJacketState = HasPicture(looked) ? 1 : -1;
        break;
    case 1:
        looked = "JACKET02." + nn + "J";
        fJacketState = HasPicture(looked) ? 2 : -1;
        break;
    case 2:
        fJacketState = -1;
        fPictureIndex = 1;
        break;
    }
    const UInt32 pictures = GetPICTURESdir();
    const long items = fBuilder->GetNumSubnodes(pictures);
    if (fJacketState > 0) {
        tISO9660Node node{};
        // Starting the scan at the jacket's own index makes it match at once, since its name ends
        // in the wanted suffix.
        if (fBuilder->GetNodeInfo(pictures, Name(looked), node) == noErr) fPictureIndex = node.index;
    }
    for (; fPictureIndex <= items; ++fPictureIndex) {
        TCFString item;
        if (OSErr err = fBuilder->GetName(pictures, fPictureIndex, item)) LException::Throw(err);
        const std::string name = Utf8(item);
        // The length test comes first because size() is unsigned, and subtracting 3 from a shorter
        // name would wrap around.
        if (name.size() < 3 || name.compare(name.size() - 3, 3, nn + "J") != 0) continue;
        // The 40 bytes are two zeros, the picture's start and length of four bytes each, and three
        // entries of ten bytes for its stills.
        data[0] = data[1] = 0;
        long start = 0;
        Int64 length;
        if (OSErr err = fBuilder->GetNodePosition(pictures, fPictureIndex, start, length)) LException::Throw(err);
        WriteBE32(data + 2, UInt32(start + fBuilder->GetSessionStart()));
        WriteBE32(data + 6, length.Lo32());
        GetMPEGInfo(name, 1, 'N', 'P', data + 10);
        GetMPEGInfo(name, 2, 'T', 'A', data + 20);
        GetMPEGInfo(name, 3, 'S', 'L', data + 30);
        // Steps past the picture just used, so the block's next packet finds the following one.
        ++fPictureIndex;
        return;
    }
    Stop(kMessages, kNoPictureItem);
}

// The still shares the picture's name but for the last letter: JACKET01.00J leads to JACKET01.00N,
// then JACKET01.00P. The second letter is marked by kind + 3, so kind 1 becomes 4. With neither
// present, only the kind is set and the place stays zero.
void CCDplus::GetMPEGInfo(const std::string& name, unsigned char kind, char first, char second, UInt8* entry) {
    std::memset(entry, 0, 10);
    std::string still = name;
    still.back() = first;
    entry[0] = kind;
    if (!HasPicture(still)) {
        still.back() = second;
        if (HasPicture(still))
            entry[0] = UInt8(kind + 3);
        else
            return;
    }
    long start = 0;
    Int64 length;
    if (OSErr err = fBuilder->GetNodePosition(GetPICTURESdir(), Name(still), start, length)) LException::Throw(err);
    WriteBE32(entry + 2, UInt32(start + fBuilder->GetSessionStart()));
    // The still is stored in sectors of 2352 bytes but its length is given at 2048 a sector:
    // 235,200 bytes are 100 sectors, so 204,800. Dividing first drops a partial sector.
    WriteBE32(entry + 6, UInt32(length.Value() / 2352 * 2048));
}

void CCDplus::CheckCDPlusHierarchy(CISOBuilder* builder, short volume) {
    const TFSSpec root(volume, fsRtDirID);
    FSRef rootRef;
    if (!root.GetFSRef(rootRef)) LException::Throw(nsvErr);
    const TFSSpec folder(rootRef, TCFString(kMessages, kFolderNameItem));
    if (!folder.Exists() || !folder.IsFolder()) Stop(kMessages, kNoFolderItem, root.GetName());
    try {
        // A builder used before still holds its old tree, which must go before the folder can
        // become the root.
        if (builder->GetRoot()) builder->Remove(0, long(0));
        if (OSErr err = builder->AddHFSNode(0, folder, nullptr, true, nullptr, nullptr)) LException::Throw(err);
        if (OSErr err = builder->Rename(0, long(0), root.GetName())) LException::Throw(err);
        if (OSErr err = builder->CreateISONames(0, true)) LException::Throw(err);
        // With no reader, this object only checks and finishes files that already exist in the
        // folder.
        CCDplus files(builder, nullptr);
        files.CheckAUTORUN();
        const bool folders = files.CheckDirectories(true);
        if (!folders || !files.CheckPictureIntegrity()) Stop(kMessages, kCheckFailedItem);
        // The first preparation gives DoPolishLayout the directory size it pads against. That step
        // then moves files, so the tree is prepared again before any position is written into
        // them.
        builder->PrepareToBuild();
        files.FinishCDplusFirst();
        builder->PrepareToBuild();
        files.FinishCDplusSecond();
    } catch (...) {
        // A half-finished tree is not left in the builder. The folder test above runs outside this
        // block, so when it fails the builder's earlier tree remains.
        if (builder->GetRoot()) builder->Remove(0, long(0));
        throw;
    }
}
