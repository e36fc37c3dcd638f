// The pass phrase of an encrypted image asked for once: checked on the image
// before it is taken, kept for the run, and, when the user chooses, kept in
// the desktop's keyring where another reader finds it and the next run
// needs no question. The keyring runs in a private session of its own.
#include "tests/images/udif/ImageTestSupport.h"
#include "tests/platform/carbon/PassphraseAnswers.h"
#include "tests/support/FailureCode.h"
#include "tests/support/SecretServiceSession.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CBigFile.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/readers/CCompressedImageReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

constexpr char kPassPhrase[] = "keyring pass phrase";


class ImagePass : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // A failed assertion leaves SetUp here, and the test body is then skipped, yet TearDown
        // still runs and closes whatever fResources holds.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        // The policy is set by address, so TearDown has to withdraw it before fOwner is destroyed
        // with the fixture.
        SetInteractionPolicy(&fOwner);
        // The key belongs to the class, not to a reader, so one left by an earlier test would let
        // an image open without a question.
        CCompressedImageReader::ForgetKey();
    }
    void TearDown() override {
        CCompressedImageReader::ForgetKey();
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ImageTest::TearDown();
    }

    // Type 0 with a pass phrase gives an encrypted image without compression. Its 64 blocks of
    // 2048 bytes hold nothing but 'k', so Open can tell a right decryption from the first byte of
    // a block.
    TFSSpec WriteImage(const std::string& name) {
        std::vector<char> bytes(64 * 2048, 'k');
        CCompressedFile file(Spec(name), 0, kPassPhrase);
        file.CreateNew('ddsk', 'devi');
        file.OpenFork(fsRdWrPerm, false);
        file.Write(bytes.data(), long(bytes.size()), Int64(0));
        file.Close();
        return Spec(name);
    }
    // Opens the image for reading; the code thrown, 0 when it opened.
    SInt32 Open(const TFSSpec& spec) {
        // The reader needs the pass phrase when it is constructed, so a refusal is thrown before
        // the block is read and the check of its contents runs only after a successful opening.
        return CodeOf([&] {
            CBigFile file(spec, true);
            CCompressedImageReader reader(file);
            char block[2048];
            reader.ReadBlocks(0, 1, block);
            EXPECT_EQ(block[0], 'k');
        });
    }
    // The text form of the identifier in the image's encryption header, under which the keyring
    // item is looked up. Its 37 bytes are 32 hexadecimal digits, 4 dashes and the closing zero.
    std::string IdentifierText(const TFSSpec& spec) {
        CryptHdr header;
        EXPECT_EQ(CCompressedImageReader::GetCryptHdr(spec, &header), noErr);
        char text[37];
        CCompressedImageReader::GetIdentifierText(header.bytes + CryptHeader::kIdentifier, text);
        return text;
    }

    PassphraseAnswers fOwner;
    short fResources = -1;
};

TEST_F(ImagePass, AWrongPassPhraseIsAskedAgainAndTheRightOneServesTheWholeRun) {
    const TFSSpec spec = WriteImage("locked.dmg");
    // The answers are used in order, one for each request, so the single Open below makes two
    // requests.
    fOwner.answers = {"not it", kPassPhrase};
    EXPECT_EQ(Open(spec), 0);
    ASSERT_EQ(fOwner.requests.size(), 2u);
    EXPECT_EQ(fOwner.requests[0].prompt, "Enter the pass phrase of the disc image \"locked.dmg\".");
    EXPECT_EQ(Open(spec), 0);
    EXPECT_EQ(fOwner.requests.size(), 2u) << "asked again in the same run";
}

TEST_F(ImagePass, ACancelIsSilentAndNobodyToAskIsParamErr) {
    // No answers are listed here, which stands for the user cancelling.
    const TFSSpec spec = WriteImage("locked.dmg");
    EXPECT_EQ(Open(spec), kSilentErr);
    SetInteractionPolicy(nullptr);
    // The cancelled attempt must not have left a key behind: with one in memory this would open
    // and give 0.
    EXPECT_EQ(Open(spec), paramErr);
}

// Where no keyring answers, remembering is not offered.
TEST_F(ImagePass, WithoutAKeyringRememberingIsNotOffered) {
    if (InSecretServiceSession()) GTEST_SKIP() << "a keyring answers in this session";
    // The bus address names a socket in the test's own folder that nothing listens on. It has to
    // be set before the image is opened, as that is when the question and its offer are made.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Path("no-bus")).c_str(), 1);
    const TFSSpec spec = WriteImage("locked.dmg");
    fOwner.answers = {kPassPhrase};
    EXPECT_EQ(Open(spec), 0);
    ASSERT_EQ(fOwner.requests.size(), 1u);
    EXPECT_FALSE(fOwner.requests[0].offersRemember);
}

class ImagePassSession : public ScratchFolderTest {
protected:
    ImagePassSession() : ScratchFolderTest("image-pass") {}
};

// The filter picks the suite named by the alias below. The alias gives the ImagePass fixture a
// second suite name, so the keyring tests can be run apart from the others.
TEST_F(ImagePassSession, RunsTheKeyringTestsInAPrivateKeyring) {
    RunInSecretServiceSession(Path(), "ImagePassInSession.*");
}

using ImagePassInSession = ImagePass;

TEST_F(ImagePassInSession, ARememberedPassPhraseIsInTheKeyringAndTheNextRunAsksNothing) {
    KAVOR_REQUIRE_SECRET_SESSION();
    const TFSSpec spec = WriteImage("kept.dmg");
    fOwner.answers = {kPassPhrase};
    EXPECT_EQ(Open(spec), 0);
    ASSERT_EQ(fOwner.requests.size(), 1u);
    EXPECT_TRUE(fOwner.requests[0].offersRemember);

    const std::string account = IdentifierText(spec);
    // The secret must be the phrase itself, filed under the identifier from the image's header;
    // the file name serves only as label and service.
    EXPECT_EQ(RunCommand("secret-tool lookup account '" + account + "'"), kPassPhrase);
    std::string item = RunCommand("secret-tool search --all account '" + account + "' 2>&1");
    EXPECT_NE(item.find("label = kept.dmg"), std::string::npos) << item;
    EXPECT_NE(item.find("attribute.service = kept.dmg"), std::string::npos) << item;
    EXPECT_NE(item.find("attribute.description = disk image password"), std::string::npos) << item;

    // As a new run: nothing in memory, and nobody answers any question.
    CCompressedImageReader::ForgetKey();
    // With no policy set, a reader that had to ask would give paramErr, as in the cancel test, so
    // a 0 below means the phrase came from the keyring.
    SetInteractionPolicy(nullptr);
    EXPECT_EQ(Open(spec), 0);
    EXPECT_EQ(fOwner.requests.size(), 1u);
}

} // namespace
