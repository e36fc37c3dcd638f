// Keeps the desktop inactive while a modal alert is up, and active again
// after it, when it was active before.
#pragma once

class StDeactivateDesktop {
public:
    // updateWindows asks for the windows to be redrawn once deactivated, so
    // they show inactive behind the alert.
    explicit StDeactivateDesktop(bool updateWindows);
    ~StDeactivateDesktop();
    StDeactivateDesktop(const StDeactivateDesktop&) = delete;
    StDeactivateDesktop& operator=(const StDeactivateDesktop&) = delete;

private:
    bool fDeactivated = false;
};
