// The file of a document as scripts see it: its name (read and set, which
// renames the file on disk), its stationery flag, and its identity.
#include "tests/framework/ObjectModelFixture.h"

#include "src/foundation/files/CFile.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/scripting/CFileElement.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace objectmodel {
namespace {

namespace fs = std::filesystem;

// Puts a real file and a document into the test tree, so that "file 1 of document 1" resolves
// through TestApplication's document slot. The file has to exist on disk because one test renames
// it.
class ObjectModelFileElement : public ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // mkdtemp writes the unique suffix over the X's in place, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/kavor-fileelement-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        fFolder = folder;
        std::ofstream(fFolder / "report.txt") << "contents";
        fDocument = new CDocument(false);
        auto* file = new CFile;
        file->Specify(TFSSpec((fFolder / "report.txt").c_str()));
        fDocument->SetFile(file);
        fApp.document = fDocument;
    }
    // The application lets go of the document before it is deleted, so fApp never holds a dangling
    // pointer. The folder goes after the document that refers to a file in it, and the base class
    // tears down last.
    void TearDown() override {
        fApp.document = nullptr;
        delete fDocument;
        fs::remove_all(fFolder);
        ObjectModelTest::TearDown();
    }

    // File 1 of document 1.
    static AEDesc FileOne() {
        AEDesc document = Specifier(cDocument, formAbsolutePosition, Long(1));
        return Specifier(cFile, formAbsolutePosition, Long(1), &document);
    }

    fs::path fFolder;
    CDocument* fDocument = nullptr;
};

TEST_F(ObjectModelFileElement, ItsNameIsTheFilesAsUnicodeOrAsAskedFor) {
    ASSERT_EQ(GetData(PropertyOf(pName, FileOne())), noErr);
    AEDesc answer = Answer();
    EXPECT_EQ(answer.descriptorType, typeUnicodeText);
    AEDisposeDesc(&answer);
    EXPECT_EQ(AnswerText(), "report.txt");

    AEDesc asText = Code(typeType, typeChar);
    // The specifier is used up by GetData, but the requested type goes in by pointer and stays the
    // test's to dispose of.
    ASSERT_EQ(GetData(PropertyOf(pName, FileOne()), &asText), noErr);
    AEDisposeDesc(&asText);
    answer = Answer();
    EXPECT_EQ(answer.descriptorType, typeChar);
    AEDisposeDesc(&answer);
    // The element that stood for the file was made for the request, so none may be left once the
    // event has ended.
    EXPECT_EQ(LiveObjectsOf(cFile), 0);
}

TEST_F(ObjectModelFileElement, SettingItsNameRenamesTheDocumentsFile) {
    // The event is built by hand because Send has no way to pass the new value under keyAEData.
    AppleEvent event = NewEvent(kAECoreSuite, kAESetData);
    AEDesc target = PropertyOf(pName, FileOne()), name = CText("renamed.txt");
    AEPutParamDesc(&event, keyDirectObject, &target);
    AEPutParamDesc(&event, keyAEData, &name);
    EXPECT_EQ(CAppleEventObject::GenericResultHandler(&event, &fReply, 0), noErr);
    EXPECT_TRUE(fs::exists(fFolder / "renamed.txt"));
    EXPECT_FALSE(fs::exists(fFolder / "report.txt"));
    EXPECT_EQ(Utf8(fDocument->GetName()), "renamed.txt");
    AEDisposeDesc(&target);
    AEDisposeDesc(&name);
    AEDisposeDesc(&event);
}

TEST_F(ObjectModelFileElement, ItIsNeverAStationeryPadAndHasNoOtherSettableProperty) {
    ASSERT_EQ(GetData(PropertyOf(pIsStationeryPad, FileOne())), noErr);
    AEDesc answer = Answer();
    EXPECT_EQ(answer.descriptorType, typeBoolean);
    EXPECT_FALSE(CAppleEventObject::GetDescBoolean(&answer));
    AEDisposeDesc(&answer);

    AppleEvent event = NewEvent(kAECoreSuite, kAESetData);
    AEDesc target = PropertyOf(pIsStationeryPad, FileOne()), value = CText("true");
    AEPutParamDesc(&event, keyDirectObject, &target);
    AEPutParamDesc(&event, keyAEData, &value);
    EXPECT_EQ(CAppleEventObject::GenericResultHandler(&event, &fReply, 0), errAEEventNotHandled);
    AEDisposeDesc(&target);
    AEDisposeDesc(&value);
    AEDisposeDesc(&event);
}

TEST_F(ObjectModelFileElement, APropertyOfItsNameIsNotFound) {
    // The name resolves to a property, and a property has no properties of its own, so the outer
    // step fails.
    EXPECT_EQ(GetData(PropertyOf(pClass, PropertyOf(pName, FileOne()))), errAENotAnElement);
}

TEST_F(ObjectModelFileElement, TwoElementsOfOneFileAreEqual) {
    AEDesc one = FileOne(), other = FileOne();
    // Starts as false so that the check below passes only if the callback wrote true.
    Boolean equal = false;
    EXPECT_EQ(CAppleEventObject::MyCompareObjects(kAEEquals, &one, &other, &equal), noErr);
    EXPECT_TRUE(equal);
    AEDisposeDesc(&one);
    AEDisposeDesc(&other);
    // Both elements share the document and differ in the file alone, so the comparison must look
    // at the file and not just at the container.
    CFileElement element(fDocument->GetFile(), fDocument), stranger(nullptr, fDocument);
    EXPECT_FALSE(element.EqualObject(&stranger));
    EXPECT_EQ(element.GetContainer(), static_cast<CAppleEventObject*>(fDocument));
}

} // namespace
} // namespace objectmodel
