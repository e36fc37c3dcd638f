// A fixture for tests of the event loop, windows and menus: an empty queue, a
// virtual clock, no windows, an empty menu bar and the mouse at the origin,
// before and after each case.
#pragma once

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/menus/Menus.h"

#include <gtest/gtest.h>

#include <vector>

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        SetCurrentClock(&fClock);
    }
    void TearDown() override {
        SetCurrentClock(nullptr);
        Reset();
    }

    static void Reset() {
        while (WindowRef w = GetWindowList()) DisposeWindow(w);
        ClearMenuBar();
        HiliteMenu(0);
        while (MenuSelect(Point{0, 0}) != 0) {
        }
        FlushEvents(everyEvent, 0);
        KeyboardReleaseAllKeys();
        carbon_internal::SetMousePosition(Point{0, 0});
    }

    static WindowRef NewWindow(WindowClass windowClass, WindowAttributes attributes, Rect bounds) {
        WindowRef w = nullptr;
        EXPECT_EQ(CreateNewWindow(windowClass, attributes, &bounds, &w), noErr);
        return w;
    }

    // Every event in the queue, in order, taken out of it.
    static std::vector<EventRecord> Drain() {
        std::vector<EventRecord> events;
        EventRecord e;
        while (GetNextEvent(everyEvent, &e)) events.push_back(e);
        return events;
    }

    VirtualClock fClock;
};
