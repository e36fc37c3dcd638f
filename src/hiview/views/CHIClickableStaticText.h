// A static text that takes clicks: the handle makes sure its view carries a
// clicker attachment.
#pragma once

#include "src/hiview/views/CHIView.h"

class CHIClickableStaticText : public CHIView {
public:
    explicit CHIClickableStaticText(const CHIView& view);
};
