// Pane classes made by the names dialogs write for them.
#include "src/app/NewByName.h"

#include "src/app/discpanes/CIconSuitePane.h"
#include "src/framework/borders/CListCaption.h"
#include "src/framework/controls/CArrowPopupPane.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CEditTextControl.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/drag/CDropPane.h"
#include "src/framework/tables/CArrayPane.h"
#include "src/framework/tables/CTable.h"
#include "src/framework/views/CPane.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/ui/CISOText.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"
#include "src/ui/progress/CThermometerPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

// Checks the factory that turns a class name into a new view object. A table pairs each name with
// the type_info of its class, and the made object's dynamic type must match it exactly. Names that
// are nearly right, empty or null must give a null pointer. The last test looks at one new object
// before any setup has run on it. Objects come back as raw pointers that the tests own and delete
// through CView.
struct KnownName {
    const char* name;
    const std::type_info& type;
};

TEST(NewByName, EachKnownNameMakesAnObjectOfExactlyThatClass) {
    // The type_info objects last for the whole program, so the references kept in the table stay
    // valid.
    const KnownName known[] = {
        {"CArrayPane", typeid(CArrayPane)},
        {"CArrowPopupPane", typeid(CArrowPopupPane)},
        {"CCheckBox", typeid(CCheckBox)},
        {"CDialogText", typeid(CDialogText)},
        {"CStaticTextControl", typeid(CStaticTextControl)},
        {"CIntegerText", typeid(CIntegerText)},
        {"CPane", typeid(CPane)},
        {"CPanorama", typeid(CPanorama)},
        {"CPicture", typeid(CPicture)},
        {"CRadioGroupPane", typeid(CRadioGroupPane)},
        {"CScrollPane", typeid(CScrollPane)},
        {"CStdPopupControl", typeid(CStdPopupControl)},
        {"CTable", typeid(CTable)},
        {"CISOText", typeid(CISOText)},
        {"CProgressBar", typeid(CProgressBar)},
        {"CThermometerPane", typeid(CThermometerPane)},
        {"CListCaption", typeid(CListCaption)},
        {"CCaption", typeid(CCaption)},
        {"CDropPane", typeid(CDropPane)},
        {"CIconSuitePane", typeid(CIconSuitePane)},
        {"CEditTextControl", typeid(CEditTextControl)},
    };
    for (const KnownName& entry : known) {
        std::unique_ptr<CView> made(__NewByName(entry.name));
        // Stops the test before the next line dereferences the pointer, since typeid of a
        // dereferenced null pointer throws std::bad_typeid.
        ASSERT_NE(made, nullptr) << entry.name;
        // Dereferencing gives the type of the object itself, not of the CView pointer, so an
        // object of a base or derived class fails too.
        EXPECT_EQ(typeid(*made), entry.type) << entry.name;
    }
}

TEST(NewByName, OnlyTheWholeNameInItsOwnLetterCaseIsKnown) {
    // Wrong case, a space at either end, a cut or lengthened name and an empty one rule out loose
    // or prefix matching. The others look like class names but get no object, even CView, the type
    // through which the results are held.
    const char* unknown[] = {
        "cpane",         "CPANE",     "cListCaption",         "CListCaption ", " CPane", "CPan",
        "CListCaptions", "",          "CVersatileDialogText", "CNibDialog",    "CView",  "CWindow",
    };
    // The quotes in the message make an empty name or a stray space visible.
    for (const char* name : unknown)
        EXPECT_EQ(__NewByName(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(__NewByName(nullptr), nullptr);
}

// A new object has no enclosure, no supervisor and ID 0, so whoever asks for it by name must
// supply these afterwards.
TEST(NewByName, TheObjectIsLeftForTheCallerToInitialise) {
    std::unique_ptr<CView> caption(__NewByName("CListCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetEnclosure(), nullptr);
    EXPECT_EQ(caption->GetSupervisor(), nullptr);
    EXPECT_EQ(caption->GetID(), 0);
}

} // namespace
