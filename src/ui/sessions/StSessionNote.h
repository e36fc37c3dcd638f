// The small note a dialog resource shows while an earlier session's tree is
// read from the disc; it is drawn at once and goes at the end of the scope
// (or at Dispose, for a caller that must redraw before the scope ends).
#pragma once

#include <memory>

class CDLOGDirector;

class StSessionNote {
public:
    explicit StSessionNote(short dialogID);
    ~StSessionNote();
    StSessionNote(const StSessionNote&) = delete;
    StSessionNote& operator=(const StSessionNote&) = delete;

    void Dispose();

private:
    std::unique_ptr<CDLOGDirector> fDialog;
};
