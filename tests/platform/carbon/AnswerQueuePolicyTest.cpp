// A scripted run's answers file: alerts take item numbers, save dialogs full
// paths, each in turn; a question of the other kind is refused and leaves
// the answer for the next.
#include "carbon/dialogs/AnswerQueuePolicy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class AnswerQueuePolicyTest : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(fPath); }

    bool Load(const std::string& lines, std::string& error) {
        std::ofstream(fPath) << lines;
        return fPolicy.Load(fPath, error);
    }
    static AlertRequest TwoButtons() {
        AlertRequest alert;
        alert.buttons = {AlertButton{1, "OK"}, AlertButton{2, "Cancel"}};
        alert.cancelItem = 2;
        return alert;
    }
    OSStatus Save(std::string& path) {
        bool checked = false;
        return fPolicy.AnswerSaveFile(SaveFileRequest{}, path, checked);
    }

    std::string fPath = (std::filesystem::temp_directory_path() / ("kavor-answers-" + std::to_string(::getpid())))
                            .string();
    AnswerQueuePolicy fPolicy;
};

TEST_F(AnswerQueuePolicyTest, EachQuestionTakesTheNextAnswerOfItsKind) {
    std::string error;
    ASSERT_TRUE(Load("/home/u/Untitled disc.kvr\r\n\n1\n", error)) << error;
    // The alert is asked first, but the next answer is a path.
    EXPECT_EQ(fPolicy.AnswerAlert(TwoButtons()), 2);
    std::string path;
    EXPECT_EQ(Save(path), 0);
    EXPECT_EQ(path, "/home/u/Untitled disc.kvr");
    EXPECT_EQ(Save(path), -128);
    EXPECT_EQ(fPolicy.AnswerAlert(TwoButtons()), 1);
    EXPECT_EQ(fPolicy.AnswerAlert(TwoButtons()), 2);
}

TEST_F(AnswerQueuePolicyTest, ALineNeitherANumberNorAFullPathIsRefusedWithItsPlace) {
    std::string error;
    EXPECT_FALSE(Load("1\nrelative/disc.kvr\n", error));
    EXPECT_NE(error.find(":2: neither an item number nor a full path: relative/disc.kvr"), std::string::npos)
        << error;
}

} // namespace
