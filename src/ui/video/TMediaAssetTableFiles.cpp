// What dropped files become before they are added: a segmented VOB set one
// entry, a volume or folder of a DVD-Video or Video CD its movie files, a
// project bundle its media.
#include "src/ui/video/TMediaAssetTable.h"

#include "src/assets/model/CIDVDProject.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/media/readers/CVOBFile.h"

#include <cstdio>
#include <string>

namespace {

// Keeps the number to the two digits the %02d patterns are made for; 100 would print as three.
constexpr long kMostNumbered = 99;
constexpr const char* kMovieFolders[] = {"VIDEO_TS", "MPEGAV", "MPEG2"};

TFSSpec Child(const TFSSpec& folder, const TCFString& name) {
    return TFSSpec(folder.GetFSRef(), name);
}

TFSSpec Sibling(const TFSSpec& file, const TCFString& name) {
    return TFSSpec(file.GetParentFSRef(), name);
}

// The files of the pattern numbered 1, 2, ... up to the first one missing.
void AppendNumbered(const TFSSpec& folder, const char* pattern, std::vector<TFSSpec>& out) {
    for (long n = 1; n <= kMostNumbered; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, int(n));
        TFSSpec file = Child(folder, TCFString(name));
        // A gap ends the search: with numbers 01, 02 and 04 present, only the first two are taken.
        if (!file.Exists()) return;
        out.push_back(file);
    }
}

bool IsMovieFolder(const TFSSpec& folder) {
    const TCFString name = folder.GetName();
    for (const char* movieFolder : kMovieFolders)
        if (name == TCFString(movieFolder)) return true;
    return false;
}

// A volume's root stands for the movie folder it holds, when it holds one.
TFSSpec MovieFolderOfVolume(const TFSSpec& root) {
    // The order of kMovieFolders decides, so a volume holding both VIDEO_TS and MPEGAV is read as
    // VIDEO_TS.
    for (const char* name : kMovieFolders) {
        TFSSpec folder = Child(root, TCFString(name));
        if (folder.Exists() && folder.IsFolder()) return folder;
    }
    return root;
}

std::vector<TFSSpec> MoviesOf(const TFSSpec& folder) {
    std::vector<TFSSpec> movies;
    const TCFString name = folder.GetName();
    if (name == TCFString("VIDEO_TS")) {
        // Lists just segment 1 of each title set, the same single entry that CollapseVOBSegments
        // leaves for a set.
        AppendNumbered(folder, "VTS_%02d_1.VOB", movies);
    } else if (name == TCFString("MPEGAV") || name == TCFString("MPEG2")) {
        AppendNumbered(folder, "AVSEQ%02d.DAT", movies);
        // The numbering starts again at 1, so a folder with both kinds gives its DAT files first
        // and its MPG files after them.
        AppendNumbered(folder, "AVSEQ%02d.MPG", movies);
    }
    return movies;
}

} // namespace

// Compares neighbours only, so segments of one set that lie apart in the list collapse together
// only if sorting brings them side by side. Given VTS_01_2.VOB and VTS_01_3.VOB, the first entry
// becomes VTS_01_1.VOB when that exists in the same folder, and the second is erased.
void TMediaAssetTable::CollapseVOBSegments(std::vector<TFSSpec>& files, bool sort) {
    if (sort) UFSSpec::SortTFSSpecs(files);
    for (size_t i = 0; i < files.size(); ++i) {
        int segment = 0;
        if (!CVOBFile::IsSegmentedFile(files[i], &segment)) continue;
        if (segment != 1) {
            TFSSpec first = Sibling(files[i], CVOBFile::GetSegmentName(files[i].GetName(), 1));
            if (first.Exists()) files[i] = first;
        }
        while (i + 1 < files.size() && CVOBFile::InSameSet(files[i], files[i + 1]))
            files.erase(files.begin() + long(i + 1));
    }
}

void TMediaAssetTable::ExpandVideoFolders(std::vector<TFSSpec>& files, TCFString* volumeName) {
    if (volumeName) *volumeName = TCFString();
    for (size_t i = 0; i < files.size();) {
        // This is a copy: a volume without a movie folder stays in the list as it was dropped,
        // because only the copy is redirected.
        TFSSpec entry = files[i];
        if (!entry.Exists()) {
            ++i;
            continue;
        }
        if (entry.IsVolume()) {
            // With several volumes dropped, the first one with a name that isn't empty gives the
            // answer.
            if (volumeName && volumeName->IsEmpty()) *volumeName = entry.GetDisplayName();
            entry = MovieFolderOfVolume(entry);
        }
        if (!entry.IsFolder() || !IsMovieFolder(entry)) {
            ++i;
            continue;
        }
        const std::vector<TFSSpec> movies = MoviesOf(entry);
        files.erase(files.begin() + long(i));
        files.insert(files.begin() + long(i), movies.begin(), movies.end());
        // Steps over the inserted movies so they aren't examined again. A movie folder without
        // movies just vanishes, and i then already points at the next entry.
        i += movies.size();
    }
}

void TMediaAssetTable::ExpandIDVDProjects(std::vector<TFSSpec>& files) {
    for (size_t i = 0; i < files.size();) {
        if (!files[i].IsFolder() || !CIDVDProject::IsValidIDVDProject(files[i])) {
            ++i;
            continue;
        }
        std::vector<TFSSpec> media;
        CIDVDProject project(files[i]);
        std::string path;
        // Members are numbered from 1, and a path that can't be read ends the loop early, keeping
        // the media gathered so far.
        for (long n = 1; n <= project.NumAssets() && project.GetNthAssetPath(n, path); ++n) {
            TFSSpec member;
            if (!project.GetNthAssetLocation(n, member) || !member.Exists()) {
                // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole
                // path serves as the name.
                const std::string name = path.substr(path.find_last_of('/') + 1);
                UMessenger::ParamText(TCFString(name.c_str(), kCFStringEncodingUTF8),
                                      files[i].GetDisplayName(), TCFString(), TCFString());
                UMessenger::PostMessage(kMessages, kMissingMemberItem);
            } else if (!member.IsFolder()) {
                media.push_back(member);
            }
        }
        // The bundle is erased only now, since the messages above still need files[i] for its
        // name.
        files.erase(files.begin() + long(i));
        files.insert(files.begin() + long(i), media.begin(), media.end());
        i += media.size();
    }
}
