// The construct procedure of a registered view class T: makes the object on
// the new view and gives it the kind of the class. T names its class id,
// kind signature and kind code (kClassID, kKindSignature, kKindCode) and may
// add behaviours (kAdditionalBehaviors).
#pragma once

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/views/TViewPlus.h"

#include <new>

template <class T> struct TViewRegistrar {
    static OSStatus Construct(HIViewRef view, TView** out) {
        *out = nullptr;
        // Nothing may leave the platform's construct event.
        try {
            T* object = new T(view);
            if constexpr (std::is_base_of_v<TViewPlus, T>) {
                object->SetKind(T::kKindSignature, T::kKindCode);
                if constexpr (requires { T::kAdditionalBehaviors; })
                    object->SetAdditionalBehaviors(T::kAdditionalBehaviors);
            }
            *out = object;
            return noErr;
        } catch (const LException& e) {
            return e.GetErrorCode();
        } catch (...) {
            return memFullErr;
        }
    }

    static CFStringRef ClassID() { return __CFStringMakeConstantString(T::kClassID); }
};
