// Registered view classes for the tests: one that records what reaches it,
// one that derives from TView alone, and a plain other class.
#pragma once

#include "src/hiview/views/TViewPlus.h"

#include <string>
#include <vector>

// What the recording views saw, in order, across all of them.
inline std::vector<std::string>& ViewLog() {
    static std::vector<std::string> log;
    return log;
}

class TRecordingView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TRecordingView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'tRec';
    static constexpr UInt32 kAdditionalBehaviors = kControlSupportsEmbedding;

    explicit TRecordingView(HIViewRef view) : TViewPlus(view) { ViewLog().push_back("construct"); }
    ~TRecordingView() override { ViewLog().push_back("destruct"); }

    UInt32 GetBehaviors() override {
        ViewLog().push_back("behaviors");
        return TViewPlus::GetBehaviors();
    }
    OSStatus Initialize(TCarbonEvent& event) override {
        ViewLog().push_back("initialize");
        return TViewPlus::Initialize(event);
    }
    OSStatus InterceptSubviewClick(EventHandlerCallRef, TCarbonEvent&) override {
        ++fIntercepted;
        return noErr;
    }
    void HandleMouseEntered(EventHandlerCallRef, TCarbonEvent&, void*) override { ++fEntered; }
    void HandleMouseExited(EventHandlerCallRef, TCarbonEvent&, void*) override { ++fExited; }

    int fIntercepted = 0;
    int fEntered = 0;
    int fExited = 0;
};

class TOtherView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TOtherView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'tOth';

    using TViewPlus::TViewPlus;
};

// Registered through TView alone: it answers its kind but no 'This'.
class TPlainView : public TView {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TPlainView";

    explicit TPlainView(HIViewRef view) : TView(view) { Last() = this; }
    ControlKind GetKind() override { return ControlKind{'Melv', 'tPln'}; }

    // The object of the newest view, since nothing leads from the view to it.
    static TPlainView*& Last() {
        static TPlainView* last = nullptr;
        return last;
    }
};
