/*
 * Pairs each CFRetain with a CFRelease, passing over null references.
 */
#include "src/foundation/core/LCFObject.h"

LCFObject::LCFObject(CFTypeRef ref) : fRef(ref) {
    if (fRef) CFRetain(fRef);
}

LCFObject::~LCFObject() {
    if (fRef) CFRelease(fRef);
}

void LCFObject::AdoptTypeRef(CFTypeRef ref) {
    if (ref == fRef) return;
    // Retained first, since releasing the old object could free ref with it.
    if (ref) CFRetain(ref);
    if (fRef) CFRelease(fRef);
    fRef = ref;
}
