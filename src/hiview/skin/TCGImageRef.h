// A value holder of one retained image, or of none: copies retain, the
// holder releases what it held when it changes or goes.
#pragma once

#include "carbon/hiview/CoreGraphics.h"

#include <utility>

class TCGImageRef {
public:
    TCGImageRef() = default;
    // Takes over a reference the caller owns (a Create call's image).
    static TCGImageRef Adopt(CGImageRef image) {
        TCGImageRef ref;
        ref.fImage = image;
        return ref;
    }
    // Retains the image.
    explicit TCGImageRef(CGImageRef image) : fImage(image ? CGImageRetain(image) : nullptr) {}
    TCGImageRef(const TCGImageRef& other) : TCGImageRef(other.fImage) {}
    TCGImageRef(TCGImageRef&& other) noexcept : fImage(std::exchange(other.fImage, nullptr)) {}
    TCGImageRef& operator=(TCGImageRef other) noexcept {
        std::swap(fImage, other.fImage);
        return *this;
    }
    ~TCGImageRef() {
        if (fImage) CGImageRelease(fImage);
    }

    CGImageRef Get() const { return fImage; }
    bool IsNull() const { return fImage == nullptr; }
    friend bool operator==(const TCGImageRef& a, const TCGImageRef& b) { return a.fImage == b.fImage; }

private:
    CGImageRef fImage = nullptr;
};
