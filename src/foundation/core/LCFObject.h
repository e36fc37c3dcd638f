// The owner of one CoreFoundation reference of any type (or of none): it holds
// one retain count on the reference and gives it back at its end.
#pragma once

#include "corefoundation/CFBase.h"

class LCFObject {
public:
    LCFObject() = default;
    // Retains ref.
    explicit LCFObject(CFTypeRef ref);
    virtual ~LCFObject();
    LCFObject(const LCFObject&) = delete;
    LCFObject& operator=(const LCFObject&) = delete;

    // Holds ref (retained) in place of the held reference (released); nothing
    // happens when ref is the one held.
    virtual void AdoptTypeRef(CFTypeRef ref);

    CFTypeRef GetTypeRef() const { return fRef; }

private:
    CFTypeRef fRef = nullptr;
};
