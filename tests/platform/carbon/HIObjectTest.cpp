// HIObject: classes registered over the system view, the order of the events
// that make and end their objects, and the references that keep them.
#include "HIViewFixture.h"

#include "base/MacErrors.h"

#include <string>
#include <vector>

namespace {

// What one class's handler saw, in order; its instance is the log itself.
struct ClassLog {
    // Starts each entry this class logs, so a base and a subclass that share one list can be told
    // apart.
    std::string name;
    // Not owned. The list lives in the test's body and must outlast the class's objects, because
    // the destruct handler still writes to it.
    std::vector<std::string>* events;
    // Any value but noErr ends the construct event with that error, before an instance is handed
    // over.
    OSStatus constructAnswer = noErr;
    // Returned from initialise only when the base's initialisation succeeded; a base error takes
    // its place.
    OSStatus initializeAnswer = noErr;
};

// The data registered with the class is its ClassLog, and the construct event hands that same
// address back as the instance. No memory is allocated per object, so destruct has nothing to
// free.
OSStatus LoggingClassHandler(EventHandlerCallRef call, EventRef event, void* data) {
    auto* log = static_cast<ClassLog*>(data);
    switch (GetEventKind(event)) {
    case kEventHIObjectConstruct: {
        log->events->push_back(log->name + " construct");
        if (log->constructAnswer != noErr) return log->constructAnswer;
        // The parameter's value is the pointer itself, hence the address of log and the size of a
        // pointer. HIObjectDynamicCast later returns this pointer, which the tests compare with
        // the address of their own log.
        SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof log, &log);
        return noErr;
    }
    case kEventHIObjectInitialize: {
        log->events->push_back(log->name + " initialise");
        // Runs the base class's initialisation inside this handler. Whatever the base logs
        // therefore falls between this class's "initialise" and "base done" entries, which is how
        // the tests see the nesting.
        OSStatus status = CallNextEventHandler(call, event);
        log->events->push_back(log->name + " base done");
        return status == noErr ? log->initializeAnswer : status;
    }
    case kEventHIObjectDestruct:
        log->events->push_back(log->name + " destruct");
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

struct ViewLog {
    std::vector<std::string>* events;
    std::string name;
    UInt32 features = 0;
};

// Serves both logs of a ListeningClass. Which events arrive depends on the types each installation
// asked for, so the log installed for disposal alone leaves its features at 0.
OSStatus ViewEvents(EventHandlerCallRef, EventRef event, void* data) {
    auto* log = static_cast<ViewLog*>(data);
    if (GetEventKind(event) == kEventControlInitialize) {
        log->events->push_back(log->name + " features");
        // The features travel back in the event, and the creation test reads them again from the
        // finished view with GetControlFeatures.
        SetEventParameter(event, kEventParamControlFeatures, typeUInt32, sizeof log->features, &log->features);
        return noErr;
    }
    if (GetEventKind(event) == kEventControlDispose) {
        log->events->push_back(log->name + " dispose");
        // Answers that the event is handled, which would normally keep it from handlers installed
        // earlier. The disposal test counts on both handlers being told all the same.
        return noErr;
    }
    return eventNotHandledErr;
}

// A construct handler that also listens to the view's control events, as
// the program's registered classes do from their constructors.
struct ListeningClass {
    ClassLog classLog;
    ViewLog first;
    ViewLog second;
};

// Expects a ListeningClass as the class data, adds its two listeners on construct, then leaves the
// logging and the answer to LoggingClassHandler. The instance is therefore the inner classLog, not
// the ListeningClass around it.
OSStatus ListeningClassHandler(EventHandlerCallRef call, EventRef event, void* data) {
    auto* c = static_cast<ListeningClass*>(data);
    if (GetEventKind(event) == kEventHIObjectConstruct) {
        HIViewRef view = nullptr;
        // On the way in, this parameter holds the new object's reference. It has to be read before
        // LoggingClassHandler runs, since that overwrites the same parameter with the instance
        // pointer.
        GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr, sizeof view, nullptr, &view);
        static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlInitialize},
                                               {kEventClassControl, kEventControlDispose}};
        InstallEventHandler(HIObjectGetEventTarget(view), ViewEvents, 2, kTypes, &c->first, nullptr);
        // Starting one entry into the table with a count of 1 asks for the dispose event alone.
        // Being installed last, this handler is the first to hear it.
        InstallEventHandler(HIObjectGetEventTarget(view), ViewEvents, 1, kTypes + 1, &c->second, nullptr);
    }
    return LoggingClassHandler(call, event, &c->classLog);
}

TEST_F(HIViewTest, CreationRunsConstructThenBaseInitialisationFirstAndDisposalEndsWithDestruct) {
    std::vector<std::string> events;
    ListeningClass c{{"class", &events}, {&events, "view", kControlSupportsFocus | kControlHandlesTracking},
                     {&events, "other handler"}};
    Register(CFSTR("com.test.Listening"), ListeningClassHandler, &c);
    HIViewRef view = nullptr;
    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.Listening"), nullptr, &view), noErr);
    // "view features" comes before "class base done" because the control's initialise event is
    // sent from within the call to the base's handler.
    EXPECT_EQ(events, (std::vector<std::string>{"class construct", "class initialise", "view features",
                                                "class base done"}));
    UInt32 features = 0;
    GetControlFeatures(view, &features);
    EXPECT_EQ(features, UInt32(kControlSupportsFocus | kControlHandlesTracking));
    EXPECT_EQ(HIObjectDynamicCast(view, CFSTR("com.test.Listening")), &c.classLog);

    events.clear();
    // This is the sole reference, so the view ends here, while its logs are still alive.
    CFRelease(view);
    // Every handler hears the dispose, whatever the others answered.
    EXPECT_EQ(events, (std::vector<std::string>{"other handler dispose", "view dispose", "class destruct"}));
}

TEST_F(HIViewTest, SubclassesAreConstructedFromTheBaseDownAndInitialiseThroughTheirBase) {
    std::vector<std::string> events;
    ClassLog base{"base", &events}, derived{"derived", &events};
    Register(CFSTR("com.test.Base"), LoggingClassHandler, &base);
    Register(CFSTR("com.test.Derived"), LoggingClassHandler, &derived, CFSTR("com.test.Base"));
    HIViewRef view = nullptr;
    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.Derived"), nullptr, &view), noErr);
    // Construction runs from base to derived. Initialisation enters at the derived class, which
    // calls down to the base before finishing, so the two "base done" entries come out innermost
    // first.
    EXPECT_EQ(events, (std::vector<std::string>{"base construct", "derived construct", "derived initialise",
                                                "base initialise", "base base done", "derived base done"}));
    EXPECT_TRUE(HIObjectIsOfClass(view, CFSTR("com.test.Base")));
    EXPECT_TRUE(HIObjectIsOfClass(view, kHIViewClassID));
    // One object carries an instance for each class in its chain, and the class ID given selects
    // which one comes back.
    EXPECT_EQ(HIObjectDynamicCast(view, CFSTR("com.test.Base")), &base);
    EXPECT_EQ(HIObjectDynamicCast(view, CFSTR("com.test.Derived")), &derived);
    CFStringRef classID = HIObjectCopyClassID(view);
    EXPECT_EQ(CFStringCompare(classID, CFSTR("com.test.Derived"), 0), kCFCompareEqualTo);
    CFRelease(classID);

    events.clear();
    CFRelease(view);
    // Destruction undoes construction in reverse: the derived part goes while its base's part
    // still exists.
    EXPECT_EQ(events, (std::vector<std::string>{"derived destruct", "base destruct"}));
}

TEST_F(HIViewTest, RegistryRefusesWhatItCannotKeep) {
    std::vector<std::string> events;
    ClassLog log{"class", &events};
    HIObjectClassRef base = Register(CFSTR("com.test.Registry"), LoggingClassHandler, &log);
    // The registrations below pass a count of 0, so this entry only supplies a pointer to give.
    const EventTypeSpec none{};
    HIObjectClassRef out = nullptr;
    EXPECT_EQ(HIObjectRegisterSubclass(CFSTR("com.test.Registry"), nullptr, 0, LoggingClassHandler, 0, &none, &log,
                                       &out),
              hiObjectClassExistsErr);
    EXPECT_EQ(HIObjectRegisterSubclass(CFSTR("com.test.Orphan"), CFSTR("com.test.NoSuchBase"), 0,
                                       LoggingClassHandler, 0, &none, &log, &out),
              paramErr);
    HIViewRef view = nullptr;
    EXPECT_EQ(HIObjectCreate(CFSTR("com.test.NoSuchClass"), nullptr, &view), paramErr);
    EXPECT_EQ(view, nullptr);

    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.Registry"), nullptr, &view), noErr);
    EXPECT_EQ(HIObjectUnregisterClass(base), hiObjectClassHasInstancesErr);
    Register(CFSTR("com.test.RegistryChild"), LoggingClassHandler, &log, CFSTR("com.test.Registry"));
    // With the instance gone, the subclass is the one thing left to hold the base. The fixture
    // later unregisters in reverse order, child first, so its own clean-up succeeds.
    CFRelease(view);
    EXPECT_EQ(HIObjectUnregisterClass(base), hiObjectClassHasSubclassesErr);
}

TEST_F(HIViewTest, AFailedConstructOrInitialiseLeavesNoObject) {
    struct Case {
        const char* what;
        OSStatus construct;
        OSStatus initialize;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"construct fails", memFullErr, noErr, {"class construct"}},
        {"initialise fails", noErr, paramErr, {"class construct", "class initialise", "class base done",
                                               "class destruct"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> events;
        ClassLog log{"class", &events, c.construct, c.initialize};
        HIObjectClassRef registered = Register(CFSTR("com.test.Failing"), LoggingClassHandler, &log);
        // Starts as a non-null pointer on purpose: finding nullptr afterwards proves that the
        // failed creation cleared it.
        HIViewRef view = reinterpret_cast<HIViewRef>(&log);
        EXPECT_EQ(HIObjectCreate(CFSTR("com.test.Failing"), nullptr, &view), c.construct ? c.construct : c.initialize);
        EXPECT_EQ(view, nullptr);
        // A failed construct leaves no instance to destruct. A failed initialise comes after the
        // instance was made, so there the destruct entry must appear.
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(HIObjectUnregisterClass(registered), noErr);
        // The next case registers the same class ID, so the class is unregistered inside the loop.
        // Its entry must leave the fixture's list too, or TearDown would unregister it a second
        // time.
        fClasses.pop_back();
    }
}

TEST_F(HIViewTest, ASubclassThatFailsToConstructLetsItsBaseDestructWhatItMade) {
    std::vector<std::string> events;
    ClassLog base{"base", &events}, derived{"derived", &events, memFullErr};
    Register(CFSTR("com.test.MadeBase"), LoggingClassHandler, &base);
    Register(CFSTR("com.test.FailingDerived"), LoggingClassHandler, &derived, CFSTR("com.test.MadeBase"));
    HIViewRef view = nullptr;
    EXPECT_EQ(HIObjectCreate(CFSTR("com.test.FailingDerived"), nullptr, &view), memFullErr);
    // The derived class made nothing and hears no destruct, while the base had finished its
    // construct and must be told to undo it.
    EXPECT_EQ(events, (std::vector<std::string>{"base construct", "derived construct", "base destruct"}));
}

TEST_F(HIViewTest, AViewKeptByAnotherReferenceOutlivesItsWindowOutOfAnyTree) {
    std::vector<std::string> events;
    ClassLog kept{"kept", &events}, owned{"owned", &events};
    Register(CFSTR("com.test.Kept"), LoggingClassHandler, &kept);
    Register(CFSTR("com.test.Owned"), LoggingClassHandler, &owned);
    WindowRef w = NewCompositingWindow();
    HIViewRef keptView = nullptr, ownedView = nullptr;
    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.Kept"), nullptr, &keptView), noErr);
    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.Owned"), nullptr, &ownedView), noErr);
    HIViewAddSubview(Content(w), keptView);
    HIViewAddSubview(keptView, ownedView);
    // A second reference beside the one from creation. Disposing the window uses up one, and the
    // CFRelease further down gives up the other and ends the view.
    CFRetain(keptView);
    EXPECT_EQ(GetControlOwner(ownedView), w);
    events.clear();

    DisposeWindow(w);
    // Neither view may end with the window: the first is held by the extra reference, the second
    // by being inside the first.
    EXPECT_EQ(events, std::vector<std::string>{});
    EXPECT_EQ(GetControlOwner(keptView), nullptr);
    EXPECT_EQ(HIViewGetSuperview(keptView), nullptr);
    // Its own subview stays with it.
    EXPECT_EQ(HIViewGetFirstSubview(keptView), ownedView);
    CFRelease(keptView);
    // The subview is let go while its superview is being taken down, so its destruct is logged
    // before the superview's own.
    EXPECT_EQ(events, (std::vector<std::string>{"owned destruct", "kept destruct"}));
}

TEST_F(HIViewTest, DisposingAWindowEndsItsViews) {
    std::vector<std::string> events;
    ClassLog log{"view", &events};
    Register(CFSTR("com.test.InWindow"), LoggingClassHandler, &log);
    WindowRef w = NewCompositingWindow();
    HIViewRef view = nullptr;
    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.InWindow"), nullptr, &view), noErr);
    HIViewAddSubview(Content(w), view);
    events.clear();
    // The test makes no CFRelease of its own: once the view is embedded, the window's disposal
    // gives up the reference from creation.
    DisposeWindow(w);
    EXPECT_EQ(events, std::vector<std::string>{"view destruct"});
}

} // namespace
