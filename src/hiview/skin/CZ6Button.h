// The handle through which other code reaches an image button from its
// view.
#pragma once

#include "src/hiview/views/CHIView.h"

class Z6Button;

class CZ6Button : public CHIView {
public:
    explicit CZ6Button(const CHIView& view) : CHIView(view) {}

    // Throws 'nilP' for a view that is no image button.
    Z6Button* GetZ6Button() const;
    void InitializeCaption(bool centre, const ControlFontStyleRec* style = nullptr) const;
};
