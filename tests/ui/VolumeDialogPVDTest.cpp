// The volume descriptor dialog edits the seven text identifiers of a data
// disc's primary volume descriptor: typed text keeps to each field's
// characters, OK writes every field padded with spaces (what isoinfo then
// reads from a built image), anything else leaves the bytes as they were.
#include "tests/ui/VolumeDialogFixture.h"

#include "tests/builders/iso/tool/ImageToolWriting.h"

#include "carbon/HeadlessPresenter.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/ui/CISOText.h"
#include "src/ui/volumedialogs/CPVDDialog.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using volumedialogs::VolumeDialogTest;
using Steps = std::vector<std::function<void()>>;

struct Field {
    long offset;
    long length;
};
// Volume set, publisher, data preparer, copyright, abstract and
// bibliographic files, application bytes: items 10 to 16.
constexpr std::array<Field, 7> kFields = {
    {{190, 128}, {318, 128}, {446, 128}, {702, 37}, {739, 37}, {776, 37}, {1034, 8}}};

std::string Bytes(const UInt8* descriptor, const Field& field) {
    return std::string(reinterpret_cast<const char*>(descriptor) + field.offset, size_t(field.length));
}

std::string Padded(const std::string& text, long length) {
    return text + std::string(size_t(length) - text.size(), ' ');
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class PVDDialogTest : public VolumeDialogTest {
protected:
    void SetUp() override {
        VolumeDialogTest::SetUp();
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("PVDTEST"), nullptr, nullptr), noErr);
        fBuilder.SetNaming(CISOBuilder::kNamingISO);
        fBuilder.SetDiscType(0);
        fBuilder.SetWritePregap(0);
        fBuilder.UpdateNames(0, 1);
    }

    // Runs the dialog on the builder's descriptor with the user's steps.
    bool Run(Steps steps) {
        for (auto& step : steps)
            fApplication->steps.push_back(std::move(step));
        return CPVDDialog::DoPVDDLOG(fBuilder.GetPVD());
    }
    // Selects the next field, then types text over what it held ("" clears
    // it).
    static std::function<void()> NextField(const char* text) {
        return [text] {
            HeadlessPresenter::PressKey(kVK_Tab);
            if (*text)
                HeadlessPresenter::TypeText(text);
            else
                HeadlessPresenter::PressKey(kVK_Delete);
        };
    }
    static std::function<void()> Type(const char* text) {
        return [text] { HeadlessPresenter::TypeText(text); };
    }
    static std::function<void()> Press(UInt16 key) {
        return [key] { HeadlessPresenter::PressKey(key); };
    }

    CISOBuilder fBuilder;
};

} // namespace

TEST_F(PVDDialogTest, ConfirmedEditsReachTheBuiltImagePaddedWithSpaces) {
    // The first field has the focus with its text selected; the volume set
    // is cleared by typing nothing over it; the application bytes take no
    // ninth character.
    ASSERT_TRUE(Run(Steps{Press(kVK_Delete), NextField("kavor team"), NextField("preparer"), NextField("copy.txt"),
                     NextField("abs.txt"), NextField("bib.txt"), NextField("appdata12"), Press(kVK_Return)}));
    const UInt8* pvd = fBuilder.GetPVD();
    const char* expected[] = {"", "KAVOR TEAM", "PREPARER", "COPY.TXT", "ABS.TXT", "BIB.TXT", "APPDATA1"};
    for (size_t n = 0; n < kFields.size(); ++n)
        EXPECT_EQ(Bytes(pvd, kFields[n]), Padded(expected[n], kFields[n].length)) << n;

    std::filesystem::path image =
        std::filesystem::temp_directory_path() / ("kavor-pvd-" + std::to_string(getpid()) + ".iso");
    imagetool::WriteImage(fBuilder, image.string(), 2048);
    std::string info = Output("isoinfo -d -i '" + image.string() + "'");
    std::filesystem::remove(image);
    for (const char* line : {"Publisher id: KAVOR TEAM", "Data preparer id: PREPARER", "Copyright File id: COPY.TXT",
                             "Abstract File id: ABS.TXT", "Bibliographic File id: BIB.TXT"})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    EXPECT_NE(info.find("Volume set id: \n"), std::string::npos) << info;
}

TEST_F(PVDDialogTest, CancellingAfterTypingLeavesTheDescriptorByteForByte) {
    std::vector<UInt8> before(fBuilder.GetPVD(), fBuilder.GetPVD() + 2048);
    EXPECT_FALSE(Run(Steps{Type("changed"), NextField("other"), NextField(""), NextField("x.txt"), NextField("y"),
                           NextField("z"), NextField("APP"), Press(kVK_Escape)}));
    EXPECT_EQ(std::memcmp(before.data(), fBuilder.GetPVD(), 2048), 0);
}

TEST_F(PVDDialogTest, TypedTextKeepsToEachFieldsCharactersAndLengths) {
    std::string longText(200, 'A');
    long copyrightLength = 0;
    // Past its limit a field takes no more characters (37 for the file
    // names, 8 for the application bytes). Before the focus leaves it, the
    // copyright name is set to one the file-name rule accepts, and the data
    // preparer to more than its field holds.
    auto check = [&] {
        auto* dialog = Front<CPVDDialog>();
        ASSERT_NE(dialog, nullptr);
        // Each field stands where its item of the dialog stands.
        std::set<std::pair<long, long>> places;
        for (long item = CPVDDialog::kFirstFieldItem; item < CPVDDialog::kFirstFieldItem + CPVDDialog::kFieldCount;
             ++item)
            places.insert({dialog->GetField(item)->GetHPlace(), dialog->GetField(item)->GetVPlace()});
        EXPECT_EQ(places.size(), size_t(CPVDDialog::kFieldCount));
        copyrightLength = dialog->GetField(13)->GetLength();
        dialog->GetField(13)->SetTextString(TCFString("COPY.TXT"));
        dialog->GetField(12)->SetTextString(TCFString(longText.c_str()));
    };
    // Forty characters, typed in pieces that the event queue holds.
    const char* tenChars = "abcdefghij";
    ASSERT_TRUE(Run(Steps{Type("set-a"), NextField("pub[lisher"), NextField("x"), Press(kVK_Tab), Type(tenChars),
                          Type(tenChars), Type(tenChars), Type(tenChars), check,
                          Press(kVK_Return)}));
    EXPECT_EQ(copyrightLength, 37);
    const UInt8* pvd = fBuilder.GetPVD();
    // d-characters drop "-", a-characters drop "["; both upper-case.
    EXPECT_EQ(Bytes(pvd, kFields[0]), Padded("SETA", 128));
    EXPECT_EQ(Bytes(pvd, kFields[1]), Padded("PUBLISHER", 128));
    // Longer text than the field holds is cut to the field.
    EXPECT_EQ(Bytes(pvd, kFields[2]), std::string(128, 'A'));
    EXPECT_EQ(Bytes(pvd, kFields[3]), Padded("COPY.TXT", 37));
}
