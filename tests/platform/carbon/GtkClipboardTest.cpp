// The CLIPBOARD behind the scrap, seen from another program (xclip) while
// the program's loop runs. Needs a display: the desktop end-to-end test runs
// it under one; skipped otherwise.
#include "carbon/events/Events.h"
#include "carbon/gtk/GtkServices.h"
#include "carbon/scrap/Scrap.h"

#include "base/MacErrors.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class GtkClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KAVOR_DESKTOP_TEST")) GTEST_SKIP() << "run by the desktop end-to-end test";
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
        GtkServices::Install();
    }

    // Runs the command without waiting for it, turning the program's loop
    // until it ends; its output, when it is given no input (a command that
    // reads input may leave a child behind that keeps its output open).
    static std::string RunBeside(const std::vector<const char*>& command, const char* input = nullptr) {
        std::vector<gchar*> argv;
        for (const char* word : command) argv.push_back(const_cast<gchar*>(word));
        argv.push_back(nullptr);
        GPid pid = 0;
        gint in = -1, out = -1;
        bool ended = false;
        GError* error = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
                                      &pid, &in, input ? nullptr : &out, nullptr, &error)) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return {};
        }
        if (input) {
            ssize_t written = write(in, input, strlen(input));
            EXPECT_EQ(written, ssize_t(strlen(input)));
        }
        close(in);
        g_child_watch_add(pid, [](GPid child, gint, gpointer done) {
            *static_cast<bool*>(done) = true;
            g_spawn_close_pid(child);
        }, &ended);
        while (!ended) Loop();
        std::string text;
        if (out < 0) return text;
        char buffer[4096];
        for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        close(out);
        return text;
    }

    static void Loop() {
        EventRecord event{};
        WaitNextEvent(0, &event, 1, nullptr);
    }

    static std::string ScrapTEXT() {
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        Size size = 0;
        if (GetScrapFlavorSize(scrap, 'TEXT', &size) != noErr) return {};
        std::string text(size_t(size), '\0');
        GetScrapFlavorData(scrap, 'TEXT', &size, text.data());
        return text;
    }
};

TEST_F(GtkClipboardTest, TextTheProgramPutsIsOfferedAndTextOthersPutLandsOnTheScrap) {
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    const char roman[] = "caf\x8E\rnext";
    ASSERT_EQ(PutScrapFlavor(scrap, 'TEXT', kScrapFlavorMaskNone, Size(sizeof roman - 1), roman), noErr);
    // The clipboard is taken on the loop's next pass.
    Loop();
    EXPECT_EQ(RunBeside({"xclip", "-selection", "clipboard", "-o"}), "caf\xC3\xA9\nnext");

    // xclip stays behind to serve its text; its first process ends at once.
    RunBeside({"xclip", "-selection", "clipboard", "-i"}, "pasted \xC3\xA9\n");
    while (ScrapTEXT() != "pasted \x8E\r") Loop();
    // The program's own copy takes the clipboard back.
    ClearCurrentScrap();
    GetCurrentScrap(&scrap);
    ASSERT_EQ(PutScrapFlavor(scrap, 'TEXT', kScrapFlavorMaskNone, 4, "mine"), noErr);
    Loop();
    EXPECT_EQ(RunBeside({"xclip", "-selection", "clipboard", "-o"}), "mine");
}

} // namespace
