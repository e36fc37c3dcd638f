// The desktop's file chooser behind a put-file dialog, answered from
// outside: the desktop end-to-end test runs this under a display, types the
// full path named in KAVOR_DESKTOP_SAVE_AS into the chooser and presses
// Return. Skipped otherwise.
#include "carbon/gtk/GtkServices.h"
#include "carbon/navigation/Navigation.h"

#include "base/MacErrors.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GtkFileDialogsTest, APutFileDialogAnswersTheFolderAndNameTypedInTheChooser) {
    const char* target = std::getenv("KAVOR_DESKTOP_SAVE_AS");
    if (!target) GTEST_SKIP() << "run by the desktop end-to-end test, which answers the chooser";
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    GtkServices::Install();
    NavDialogCreationOptions options;
    ASSERT_EQ(NavGetDefaultDialogCreationOptions(&options), noErr);
    options.windowTitle = CFStringCreateWithCString(nullptr, "Save Image", kCFStringEncodingUTF8);
    options.saveFileName = CFStringCreateWithCString(nullptr, "untitled.iso", kCFStringEncodingUTF8);
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreatePutFileDialog(&options, 'CDim', 'KAVR', nullptr, nullptr, &dialog), noErr);
    ASSERT_EQ(NavDialogRun(dialog), noErr);
    EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionSaveAs);
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
    char name[256] = {};
    CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingUTF8);
    std::string path = target;
    EXPECT_EQ(name, path.substr(path.rfind('/') + 1));
    long count = 0;
    ASSERT_EQ(AECountItems(&reply.selection, &count), noErr);
    EXPECT_EQ(count, 1);
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
    CFRelease(options.windowTitle);
    CFRelease(options.saveFileName);
}

} // namespace
