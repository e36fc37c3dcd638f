// Reads a file of CD-Text packs with the public CD-Text library and prints
// what it decodes, a line a string: "<language> <T|P> <track> <text>".
#include <cdio/cdio.h>
#include <cdio/cdtext.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cdtext_t* text = cdtext_init();
    if (cdtext_data_init(text, data.data(), data.size()) != 0) {
        std::puts("unreadable");
        return 1;
    }
    for (cdtext_lang_t language : {CDTEXT_LANGUAGE_ENGLISH, CDTEXT_LANGUAGE_JAPANESE}) {
        if (!cdtext_select_language(text, language)) continue;
        for (int track = 0; track <= cdtext_get_last_track(text); ++track) {
            if (const char* title = cdtext_get_const(text, CDTEXT_FIELD_TITLE, track_t(track)))
                std::printf("%d T %d %s\n", int(language), track, title);
            if (const char* performer = cdtext_get_const(text, CDTEXT_FIELD_PERFORMER, track_t(track)))
                std::printf("%d P %d %s\n", int(language), track, performer);
        }
    }
    cdtext_destroy(text);
    return 0;
}
