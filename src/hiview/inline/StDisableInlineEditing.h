// No name is edited in place while one of these lives.
#pragma once

class StDisableInlineEditing {
public:
    StDisableInlineEditing();
    ~StDisableInlineEditing();
    StDisableInlineEditing(const StDisableInlineEditing&) = delete;
    StDisableInlineEditing& operator=(const StDisableInlineEditing&) = delete;
};
