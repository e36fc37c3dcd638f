// Keeps the desktop inactive while a modal alert is up, and active again
// after it, when it was active before.
#pragma once

class StDeactivateDesktop {
public:
    // updateWindows asks for the windows to be redrawn once deactivated;
    // there are no windows to redraw in this build.
    explicit StDeactivateDesktop(bool updateWindows);
    ~StDeactivateDesktop();
    StDeactivateDesktop(const StDeactivateDesktop&) = delete;
    StDeactivateDesktop& operator=(const StDeactivateDesktop&) = delete;

private:
    bool fDeactivated = false;
};
