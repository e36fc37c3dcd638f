// The file managers' action: installed into a private home's data folder,
// removed into that home's Trash with the notes a file manager restores
// from, and run the way the file managers run it.
#include "src/ui/plugin/UKavorThisCMP.h"

#include "src/foundation/core/LException.h"
#include "tests/support/ScratchFolderTest.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Both paths are relative to the data folder. The blanks in the first one put the %20 escaping of
// the Trash notes to the test.
const char* const kScript = "nautilus/scripts/Add to Kavor Disc";
const char* const kServiceMenu = "kio/servicemenus/kavor-add.desktop";

class PlugInInstaller : public ScratchFolderTest {
protected:
    PlugInInstaller() : ScratchFolderTest("kavor-plugin") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = getenv(name);
            // Unset and empty are both kept as the empty string, and TearDown unsets the variable
            // for either.
            fSaved.emplace_back(name, value ? value : "");
        }
        setenv("HOME", Path().c_str(), 1);
        // Only the name is set; the folder itself is not made, which is the state the first test
        // starts from.
        setenv("XDG_DATA_HOME", Data().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : fSaved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        ScratchFolderTest::TearDown();
    }

    // Without a name, the data folder itself. ReadFile and WriteFile take paths from the scratch
    // folder instead, hence the "data/" the tests put in front.
    std::string Data(const std::string& name = "") const { return Path("data") + (name.empty() ? "" : "/" + name); }
    bool Has(const std::string& name) const { return fs::exists(Data(name)); }
    static fs::perms Mode(const std::string& path) { return fs::status(path).permissions(); }

    std::vector<std::pair<std::string, std::string>> fSaved;
};

TEST_F(PlugInInstaller, AMissingDataFolderIsMadeAndReadsAsNotInstalled) {
    EXPECT_FALSE(UKavorThisCMP::IsInstalled());
    EXPECT_TRUE(fs::is_directory(Data()));
}

TEST_F(PlugInInstaller, InstallPutsBothActionsInPlaceExecutableAndASecondInstallChangesNothing) {
    UKavorThisCMP::Install();
    ASSERT_TRUE(UKavorThisCMP::IsInstalled());
    EXPECT_FALSE(UKavorThisCMP::NeedsRestart());
    for (const char* name : {kScript, kServiceMenu})
        EXPECT_EQ(Mode(Data(name)), fs::perms(0755)) << name;
    // An unchanged time shows that the second Install did not even rewrite the script with the
    // same contents.
    const auto written = fs::last_write_time(Data(kScript));
    std::string before = ReadFile("data/" + std::string(kScript));
    UKavorThisCMP::Install();
    EXPECT_EQ(fs::last_write_time(Data(kScript)), written);
    EXPECT_EQ(ReadFile("data/" + std::string(kScript)), before);
    EXPECT_FALSE(UKavorThisCMP::NeedsRestart());
}

TEST_F(PlugInInstaller, InstallCopiesOnlyTheMissingHalf) {
    UKavorThisCMP::Install();
    fs::remove(Data(kServiceMenu));
    // A script the user has edited still counts as installed, so Install has to add the service
    // menu without touching it.
    WriteFile("data/" + std::string(kScript), "the user's own\n");
    EXPECT_FALSE(UKavorThisCMP::IsInstalled());
    UKavorThisCMP::Install();
    EXPECT_TRUE(UKavorThisCMP::IsInstalled());
    EXPECT_EQ(ReadFile("data/" + std::string(kScript)), "the user's own\n");
}

TEST_F(PlugInInstaller, DeinstallPutsBothIntoTheTrashWithNotesUntilTheNextInstall) {
    UKavorThisCMP::Install();
    UKavorThisCMP::Deinstall();
    EXPECT_FALSE(UKavorThisCMP::IsInstalled());
    EXPECT_FALSE(Has(kScript));
    EXPECT_FALSE(Has(kServiceMenu));
    EXPECT_TRUE(UKavorThisCMP::NeedsRestart());
    // The Trash stands in the data folder, files/ holding the item under its bare name and info/
    // the note of the same name plus .trashinfo.
    for (const auto& [name, from] : {std::pair<std::string, std::string>{"Add to Kavor Disc", kScript},
                                     {"kavor-add.desktop", kServiceMenu}}) {
        EXPECT_TRUE(Has("Trash/files/" + name)) << name;
        std::string note = ReadFile("data/Trash/info/" + name + ".trashinfo");
        // With position 0, rfind can only match at the very start, so a result of 0 means the note
        // begins with the header.
        EXPECT_EQ(note.rfind("[Trash Info]\n", 0), 0u) << note;
        std::string escaped = Data(from);
        // The note holds the path percent-escaped: "Add to Kavor Disc" turns into
        // "Add%20to%20Kavor%20Disc". The loop ends, since no replacement brings in a new blank.
        for (size_t at; (at = escaped.find(' ')) != std::string::npos;)
            escaped.replace(at, 1, "%20");
        EXPECT_NE(note.find("\nPath=" + escaped + "\n"), std::string::npos) << note;
        EXPECT_NE(note.find("\nDeletionDate="), std::string::npos) << note;
    }
    UKavorThisCMP::Deinstall(); // nothing left to put away
    UKavorThisCMP::Install();
    EXPECT_FALSE(UKavorThisCMP::NeedsRestart());
}

TEST_F(PlugInInstaller, ATrashHoldingTheNameAndItsSecondNumberTakesTheThird) {
    UKavorThisCMP::Install();
    fs::create_directories(Data("Trash/files"));
    fs::create_directories(Data("Trash/info"));
    // Both the file and its note are taken for the plain name and for .2, so the first free number
    // is 3. The script's name is free and needs no number.
    for (const char* name : {"kavor-add.desktop", "kavor-add.desktop.2"}) {
        WriteFile("data/Trash/files/" + std::string(name), "older\n");
        WriteFile("data/Trash/info/" + std::string(name) + ".trashinfo", "[Trash Info]\n");
    }
    UKavorThisCMP::Deinstall();
    EXPECT_TRUE(Has("Trash/files/kavor-add.desktop.3"));
    EXPECT_TRUE(Has("Trash/info/kavor-add.desktop.3.trashinfo"));
    EXPECT_EQ(ReadFile("data/Trash/files/kavor-add.desktop.2"), "older\n");
    EXPECT_TRUE(Has("Trash/files/Add to Kavor Disc"));
    EXPECT_FALSE(Has(kServiceMenu));
}

TEST_F(PlugInInstaller, AnActionThatCannotGoKeepsItsNameAndTheFailureIsThrown) {
    UKavorThisCMP::Install();
    fs::create_directories(Data("Trash/files"));
    // A Trash whose notes cannot be written: a file stands where their
    // folder should.
    WriteFile("data/Trash/info", "not a folder\n");
    // The failure has to leave the action where it was: both halves must be in place for
    // IsInstalled to say yes below.
    EXPECT_THROW(UKavorThisCMP::Deinstall(), LException);
    EXPECT_TRUE(Has(kScript));
    EXPECT_TRUE(UKavorThisCMP::IsInstalled());
}

// The script as GNOME Files runs it: the names of the selection relative to
// the folder shown, as arguments. A stand-in kavorctl that no program
// answers leaves the script to start the program with the names.
TEST_F(PlugInInstaller, TheScriptHandsAwkwardNamesOnAsAbsoluteArgumentsOnly) {
    UKavorThisCMP::Install();
    fs::create_directories(Path("bin"));
    // The status question fails with 1, which tells the script that no program answers; any other
    // call would give 3 and print nothing.
    WriteFile("bin/kavorctl", "#!/bin/sh\n[ \"$1\" = status ] && exit 1\nexit 3\n");
    // One line for each argument, in brackets, so a name split at its blank would show as two
    // lines.
    WriteFile("bin/kavor", "#!/bin/sh\nfor a do printf '<%s>\\n' \"$a\"; done\n");
    for (const char* tool : {"bin/kavorctl", "bin/kavor"})
        fs::permissions(Path(tool), fs::perms(0755));
    fs::create_directories(Path("shown"));
    // Single quotes let $(touch pwned) reach the script as plain text. The first two names are
    // relative to the folder the command changes to; the third is absolute already.
    std::string out = Run("cd '" + Path("shown") + "' && PATH='" + Path("bin") + ":/usr/bin:/bin' '" +
                          Data(kScript) + "' '-x file' '$(touch pwned)' '" + Path("abs") + "'");
    // The relative names come out with the folder in front, so "-x file" no longer begins with a
    // dash, and -- stands before them all.
    EXPECT_EQ(out, "<-->\n<" + Path("shown") + "/-x file>\n<" + Path("shown") + "/$(touch pwned)>\n<" +
                       Path("abs") + ">\n");
    EXPECT_FALSE(fs::exists(Path("shown/pwned")));
}

// The service menu's command line as KDE runs it: the desktop entry's
// escapes undone, then its quoting, which is the shell's; %F becomes the
// selected files, absolute paths.
TEST_F(PlugInInstaller, TheServiceMenuHandsTheFilesOnAsArgumentsOnly) {
    UKavorThisCMP::Install();
    fs::create_directories(Path("bin"));
    // Here status succeeds, so the files are handed to the running program through kavorctl add.
    WriteFile("bin/kavorctl", "#!/bin/sh\n[ \"$1\" = status ] && exit 0\nfor a do printf '[%s]\\n' \"$a\"; done\n");
    fs::permissions(Path("bin/kavorctl"), fs::perms(0755));
    std::string entry = ReadFile("data/" + std::string(kServiceMenu));
    size_t at = entry.find("\nExec=");
    ASSERT_NE(at, std::string::npos) << entry;
    // The line break and "Exec=" are six characters, so the text from at + 6 up to the next line
    // break is the command.
    std::string exec = entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
    std::string command;
    // Each pair of backslashes becomes one and everything else is copied: four become two, which
    // the shell then reads in its turn.
    for (size_t i = 0; i < exec.size(); ++i)
        command += exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\' ? exec[++i] : exec[i];
    at = command.find("%F");
    ASSERT_NE(at, std::string::npos) << command;
    command.replace(at, 2, "'" + Path("-x file") + "' '" + Path("$(touch pwned)") + "'");
    std::string out = Run("cd '" + Path() + "' && PATH='" + Path("bin") + ":/usr/bin:/bin' " + command);
    EXPECT_EQ(out, "[add]\n[--]\n[" + Path("-x file") + "]\n[" + Path("$(touch pwned)") + "]\n");
    EXPECT_FALSE(fs::exists(Path("pwned")));
}

} // namespace
