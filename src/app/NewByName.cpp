/*
 * Turns a class name into a new pane by walking a fixed table of names and maker functions. The
 * makers are instances of one template and share one signature, so the lookup needs no case for
 * each class. A class can be made by name only if it has a row in the table, and its full
 * definition must be included here.
 */
#include "src/ui/outline/CTrianglePane.h"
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

#include <cstring>
#include <iterator>

namespace {

// Returning the object as CView* makes a row whose class does not derive from CView fail to
// compile.
template <class Pane> CView* Make() {
    return new Pane;
}

// A plain function pointer keeps the row a constant, so the table needs no set-up at run time.
struct tPaneClass {
    const char* name;
    CView* (*make)();
};

// In the order the names are tried.
constexpr tPaneClass kPaneClasses[] = {
    {"CArrayPane", &Make<CArrayPane>},
    {"CArrowPopupPane", &Make<CArrowPopupPane>},
    {"CCheckBox", &Make<CCheckBox>},
    {"CDialogText", &Make<CDialogText>},
    {"CStaticTextControl", &Make<CStaticTextControl>},
    {"CIntegerText", &Make<CIntegerText>},
    {"CPane", &Make<CPane>},
    {"CPanorama", &Make<CPanorama>},
    {"CPicture", &Make<CPicture>},
    {"CRadioGroupPane", &Make<CRadioGroupPane>},
    {"CScrollPane", &Make<CScrollPane>},
    {"CStdPopupControl", &Make<CStdPopupControl>},
    {"CTable", &Make<CTable>},
    {"CISOText", &Make<CISOText>},
    {"CProgressBar", &Make<CProgressBar>},
    {"CThermometerPane", &Make<CThermometerPane>},
    {"CListCaption", &Make<CListCaption>},
    {"CCaption", &Make<CCaption>},
    {"CDropPane", &Make<CDropPane>},
    {"CIconSuitePane", &Make<CIconSuitePane>},
    {"CTrianglePane", &Make<CTrianglePane>},
    {"CEditTextControl", &Make<CEditTextControl>},
};

} // namespace

CView* __NewByName(const char* name) {
    // strcmp needs a real string, so null is answered before the search.
    if (!name) return nullptr;
    // "CPane" fails on six rows and matches the seventh, while "cpane" runs through the whole
    // table and gives null.
    for (const tPaneClass& paneClass : kPaneClasses)
        if (std::strcmp(name, paneClass.name) == 0) return paneClass.make();
    return nullptr;
}
