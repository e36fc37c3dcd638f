// How the track list looks: three tracks (an AIFF file, another sound file
// and a track of an audio CD), the second selected, the third playing. The
// mark was drawn on the first row before, and has left it.
#include "tests/audio/tracklist/AudioTrackListFixture.h"

#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace audiotracklist {
namespace {

TEST_F(AudioTrackListTest, ThreeTracksOneSelectedOnePlayingLookAsTheGoldenShows) {
    CWindow* window = DocumentWindow(Rect{100, 100, 190, 520});
    CXAudioTrackList* list = List(window, ThreeTracks());
    list->SetCustomHilite(true);
    SelectRows(list, {1});
    list->SetPlayerIcon(1);
    for (int i = 0; i < 5; ++i) fApplication->Process1Event();
    list->SetPlayerIcon(3);
    for (int i = 0; i < 5; ++i) fApplication->Process1Event();

    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-audio-track-list-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), dump.c_str()), noErr);
    golden::ExpectMatches(dump, kavortest::SourceDir() + "/tests/audio/tracklist/golden", "audio-track-list.png");
}

} // namespace
} // namespace audiotracklist
