#include "src/app/NewByName.h"

#include "src/framework/borders/CListCaption.h"
#include "src/framework/views/CPane.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/views/CStaticTextControl.h"

#include <cstring>
#include <iterator>

namespace {

template <class Pane> CView* Make() {
    return new Pane;
}

struct tPaneClass {
    const char* name;
    CView* (*make)();
};

// In the order the names are tried. The dialog panes that are not built
// yet (array and table panes, pop-ups, check boxes, radio groups, the text
// fields, progress and thermometer panes, drop, icon-suite and triangle
// panes) have no entry until they exist.
constexpr tPaneClass kPaneClasses[] = {
    {"CStaticTextControl", &Make<CStaticTextControl>},
    {"CPane", &Make<CPane>},
    {"CPanorama", &Make<CPanorama>},
    {"CPicture", &Make<CPicture>},
    {"CScrollPane", &Make<CScrollPane>},
    {"CListCaption", &Make<CListCaption>},
};

} // namespace

CView* __NewByName(const char* name) {
    if (!name) return nullptr;
    for (const tPaneClass& paneClass : kPaneClasses)
        if (std::strcmp(name, paneClass.name) == 0) return paneClass.make();
    return nullptr;
}
