// The root view of all windows. This build has no window model yet, so the
// desktop holds no windows; it keeps the activity that modal alerts switch
// off while they are up.
#pragma once

#include "src/framework/CView.h"

class CDesktop : public CView {
public:
    // The desktop is active from its construction on.
    CDesktop();
    ~CDesktop() override;
};

// The application's desktop; null until the application makes it.
extern CDesktop* gDesktop;
