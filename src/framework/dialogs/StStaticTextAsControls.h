// Static-text items made while it lives are controls, so that their texts
// can be read and set; the previous choice comes back when it ends.
#pragma once

class StStaticTextAsControls {
public:
    explicit StStaticTextAsControls(bool asControls = true);
    ~StStaticTextAsControls();
    StStaticTextAsControls(const StStaticTextAsControls&) = delete;
    StStaticTextAsControls& operator=(const StStaticTextAsControls&) = delete;

private:
    bool fPrevious;
};
