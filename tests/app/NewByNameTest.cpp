// Pane classes made by the names dialogs write for them.
#include "src/app/NewByName.h"

#include "src/framework/borders/CListCaption.h"
#include "src/framework/views/CPane.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/views/CStaticTextControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

struct KnownName {
    const char* name;
    const std::type_info& type;
};

TEST(NewByName, EachKnownNameMakesAnObjectOfExactlyThatClass) {
    const KnownName known[] = {
        {"CStaticTextControl", typeid(CStaticTextControl)},
        {"CPane", typeid(CPane)},
        {"CPanorama", typeid(CPanorama)},
        {"CPicture", typeid(CPicture)},
        {"CScrollPane", typeid(CScrollPane)},
        {"CListCaption", typeid(CListCaption)},
    };
    for (const KnownName& entry : known) {
        std::unique_ptr<CView> made(__NewByName(entry.name));
        ASSERT_NE(made, nullptr) << entry.name;
        EXPECT_EQ(typeid(*made), entry.type) << entry.name;
    }
}

TEST(NewByName, OnlyTheWholeNameInItsOwnLetterCaseIsKnown) {
    const char* unknown[] = {
        "cpane",         "CPANE",     "cListCaption",         "CListCaption ", " CPane", "CPan",
        "CListCaptions", "",          "CVersatileDialogText", "CNibDialog",    "CView",  "CWindow",
    };
    for (const char* name : unknown)
        EXPECT_EQ(__NewByName(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(__NewByName(nullptr), nullptr);
}

TEST(NewByName, TheObjectIsLeftForTheCallerToInitialise) {
    std::unique_ptr<CView> caption(__NewByName("CListCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetEnclosure(), nullptr);
    EXPECT_EQ(caption->GetSupervisor(), nullptr);
    EXPECT_EQ(caption->GetID(), 0);
}

} // namespace
