/*
 * Encodes the disc's assets into a folder and lays the result out as a directory tree in an ISO
 * builder. EncodeAndBuild runs the encoder first, which fills the list of title streams, then
 * hands list and folder to BuildDVD. There each title gets its information files from the folder
 * and its VOB files either from its stream, as virtual pieces, or from a VOB file that VOBPieces
 * has cut. Both ways use lists of cuts in sectors of 2048 bytes, where two neighbours bound one
 * file. Assets and titles count from 1, the stream list from 0.
 */
#include "src/video/disc/UVideoDiscDVD.h"

#include "base/Endian.h"
#include "src/app/CKavorPrefs.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISO9660Node.h"
#include "src/contents/CDataUDF.h"
#include "src/disc/CDiscReference.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/disc/tracks/CCDROMTrack.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/video/disc/CDVDTitleStream.h"
#include "src/video/disc/CDVDTitleVOBPiece.h"
#include "src/video/disc/UKavorMediaAssetEncoderDVD.h"
#include "src/video/disc/VirtualBigFile.h"
#include "src/video/dvd/UNavPack.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

TCFString Text(const char* text) { return TCFString(text, kCFStringEncodingUTF8); }

void ThrowIf(OSErr error) {
    if (error) LException::Throw(error);
}

// A format with one number leaves b unused, which snprintf ignores: title 3 in VTSName gives
// VTS_03_0.IFO.
TCFString Format(const char* format, long a, long b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return Text(text);
}

TFSSpec Item(TFSSpec folder, const TCFString& name) {
    folder.SetName(name);
    return folder;
}

void AddFileAs(CISOBuilder* builder, UInt32 dir, const TFSSpec& file, const TCFString& name) {
    ThrowIf(builder->AddHFSNode(dir, file, &name, 0, nullptr, nullptr));
}

void AddBigFile(CISOBuilder* builder, UInt32 dir, const TFSSpec& file, const TCFString& name, SInt64 offset = 0,
                SInt64 length = -1) {
    auto contents = std::make_unique<VirtualBigFile>(file, offset);
    // A negative length stands for the rest of the file from the offset on.
    if (length < 0) length = UFSSpec::GetLength(file, 0).Value() - offset;
    ThrowIf(builder->AddVirtualFile(dir, name, Int64(length), contents.get(), nullptr));
    // Until the builder has accepted the contents the unique_ptr holds them, so a throw above
    // frees them; from here on they must not be deleted by this function.
    contents.release();
}

// Where a title VOB is cut into the files of at most 1 GB that players
// read: at the first VOBU start past 516096 sectors since the last cut.
std::vector<SInt64> VOBPieces(const TFSSpec& vob) {
    constexpr SInt64 kMostSectors = UKavorMediaAssetEncoderDVD::kMostPieceSectors;
    std::vector<SInt64> cuts{0};
    CBigFile in(vob, false);
    in.Open(fsRdPerm);
    try {
        const SInt64 sectors = in.GetLength().Value() / 2048;
        unsigned char sector[2048];
        for (SInt64 p = 0; p < sectors;) {
            in.Read(sector, 2048, Int64(p * 2048));
            // Without a navigation pack there is no length to step by, so the walk ends and the
            // remaining sectors stay in the last piece.
            if (!UNavPack::IsNavPack(sector)) break;
            // With VOBUs of 1000 sectors, p = 516000 is still within the limit and p = 517000
            // becomes a cut; the next one falls at 1034000. Cutting only at a VOBU's start keeps
            // each VOBU whole within one file.
            if (p - cuts.back() > kMostSectors) cuts.push_back(p);
            // The field gives the VOBU's last sector counted from its navigation pack: 11 at p =
            // 100 puts the next pack at 112.
            const SInt64 end = ReadBE32(sector + 1039);
            p += end + 1;
        }
        // The end of the file closes the list, so n files take n + 1 cuts. An empty VOB gives {0,
        // 0}, one file of length 0.
        cuts.push_back(sectors);
    } catch (...) {
        in.Close();
        throw;
    }
    in.Close();
    return cuts;
}

} // namespace

int UVideoDiscDVD::MenuStyle() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    if (!prefs || !prefs->GetMakeOnDiscMenu()) return 0;
    short style = prefs->GetDVDMenuStyle();
    if (style == 0) {
        style = 1;
        prefs->SetDVDMenuStyle(style);
    }
    return style;
}

TCFString UVideoDiscDVD::VTSName(long title) { return Format("VTS_%02ld_0.IFO", title); }
TCFString UVideoDiscDVD::VTSBUPName(long title) { return Format("VTS_%02ld_0.BUP", title); }
TCFString UVideoDiscDVD::VOBName(long title, long file) { return Format("VTS_%02ld_%ld.VOB", title, file); }

TCFString UVideoDiscDVD::CreateUniqueISOBuilderName(CISOBuilder* builder, unsigned long directory,
                                                    const TCFString& name) {
    TCFString candidate = name;
    tISO9660Node node;
    // The first lookup that doesn't return noErr counts as a free name. With "Trip" and "Trip 1"
    // taken, the result is "Trip 2".
    for (long n = 1; builder->GetNodeInfo(UInt32(directory), candidate, node) == noErr; ++n)
        candidate = name + Text(" ") + TCFString::Int(n);
    return candidate;
}

void UVideoDiscDVD::AddSlideshowPhotos(KavorMediaAssetList& list, CISOBuilder* builder) {
    const UInt32 root = builder->GetRoot()->GetID();
    for (long i = 1; i <= list.GetNumberOfAssets(); ++i) {
        auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(list.GetNthAsset(i));
        if (!show) continue;
        UInt32 folder = 0;
        const TCFString name = CreateUniqueISOBuilderName(builder, root, show->GetAssetDescription(1));
        ThrowIf(builder->AddDirectory(root, name, nullptr, &folder));
        for (long n = 1; n <= show->GetNumberOfItems(); ++n) {
            KavorMediaAsset* slide = show->GetNthSlide(n);
            CFileInfo* info = slide ? slide->GetFileInfo() : nullptr;
            // A slide without file information has no file to add; it is passed over and the rest
            // of the show still goes in.
            if (!info) continue;
            const TFSSpec file = info->GetFSSpec();
            AddFileAs(builder, folder, file, CreateUniqueISOBuilderName(builder, folder, file.GetName()));
        }
    }
}

bool UVideoDiscDVD::AddDataContent(CVideoDisc& disc, CISOBuilder* builder) {
    bool append = false;
    CDiscReference* reference = disc.GetDiscReference(append);
    if (!reference || append) return false;
    CDisc* other = reference->GetDisc();
    if (!other || other->GetNumTracks() < 1) return false;
    // The first track alone is looked at, and it must hold files and folders whose builder already
    // has a root; otherwise nothing is adopted.
    auto* data = dynamic_cast<CDataFilesNFolders*>(other->NthTrack(1)->GetTrackData());
    if (!data || !data->GetBuilder() || !data->GetBuilder()->GetRoot()) return false;
    builder->AdoptContents(data->GetBuilder(), true);
    return true;
}

CTrack* UVideoDiscDVD::BuildDVD(CVideoDisc& disc, const TFSSpec& folder,
                                const UKavorMediaAssetEncoderDVD::TitleStreams& streams) {
    auto* content = new CDataUDF;
    // The unique_ptr owns the track until the release at the end, so any step that throws in
    // between deletes it.
    std::unique_ptr<CTrack> track(new CCDROMTrack(content));
    CISOBuilder* builder = content->GetBuilder();
    UInt32 root = 0, videoTS = 0, audioTS = 0;
    ThrowIf(builder->AddDirectory(0, disc.GetDiscName(), nullptr, &root));
    ThrowIf(builder->AddDirectory(root, Text("VIDEO_TS"), nullptr, &videoTS));
    AddFileAs(builder, videoTS, Item(folder, Text("VIDEO_TS.IFO")), Text("VIDEO_TS.IFO"));
    // The backup is the same file of the folder added under a second name, as for each title
    // below.
    AddFileAs(builder, videoTS, Item(folder, Text("VIDEO_TS.IFO")), Text("VIDEO_TS.BUP"));
    AddBigFile(builder, videoTS, Item(folder, Text("VIDEO_TS.VOB")), Text("VIDEO_TS.VOB"));
    KavorMediaAssetList& list = *disc.GetAssets();
    for (long i = 1; i <= list.GetNumberOfAssets(); ++i) {
        AddFileAs(builder, videoTS, Item(folder, VTSName(i)), VTSName(i));
        AddFileAs(builder, videoTS, Item(folder, VTSName(i)), VTSBUPName(i));
        // A list of streams shorter than the assets is treated like an empty entry: the title's
        // VOB is then read from the folder.
        const std::shared_ptr<CDVDTitleStream> stream = size_t(i) <= streams.size() ? streams[size_t(i - 1)] : nullptr;
        if (stream) {
            const std::vector<SInt64>& cuts = stream->GetPieces();
            for (size_t j = 1; j < cuts.size(); ++j) {
                const SInt64 length = (cuts[j] - cuts[j - 1]) * 2048;
                // Each piece shares the stream and so keeps it alive after this function returns.
                // Cuts {0, 517000, 700000} make two files, the second starting at byte 517000 *
                // 2048.
                auto piece = std::make_unique<CDVDTitleVOBPiece>(stream, cuts[j - 1] * 2048, length);
                ThrowIf(builder->AddVirtualFile(videoTS, VOBName(i, long(j)), Int64(length), piece.get(), nullptr));
                piece.release();
            }
            continue;
        }
        const TFSSpec vob = UKavorMediaAssetEncoderDVD::GetVobSpec(folder, int(i));
        const std::vector<SInt64> cuts = VOBPieces(vob);
        for (size_t j = 1; j < cuts.size(); ++j)
            AddBigFile(builder, videoTS, vob, VOBName(i, long(j)), cuts[j - 1] * 2048, (cuts[j] - cuts[j - 1]) * 2048);
    }
    ThrowIf(builder->AddDirectory(root, Text("AUDIO_TS"), nullptr, &audioTS));
    CKavorPrefs* prefs = CKavorPrefs::Current();
    // The photos come after VIDEO_TS and AUDIO_TS are in the root, so that a show described by one
    // of those names gets a number added instead of clashing.
    if (prefs && prefs->GetAddPhotos()) AddSlideshowPhotos(list, builder);
    if (prefs && prefs->GetAddDataContent()) AddDataContent(disc, builder);
    return track.release();
}

CTrack* UVideoDiscDVD::EncodeAndBuild(CVideoDisc& disc, CProgressIndicator* indicator) {
    KavorMediaAssetList* list = disc.GetAssets();
    if (!list) LException::Throw(-50);
    list->SetName(disc.GetDiscName());
    UKavorMediaAssetEncoderDVD::TitleStreams streams;
    // The streams must be filled here before BuildDVD looks at them, title by title.
    const TFSSpec folder = UKavorMediaAssetEncoderDVD::EncodeDVD(*list, indicator, MenuStyle(), streams);
    return BuildDVD(disc, folder, streams);
}
