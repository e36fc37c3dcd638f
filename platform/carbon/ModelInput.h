// The model's input: the user's hands on the model, as every presenter hands
// them over. The mouse moves, goes down and up at global points, and drags;
// the program comes to the front or goes behind. The headless presenter
// drives it from tests and scripts, the GTK presenter from the display's
// events. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/Events.h"

class ModelInput {
public:
    // Moves the mouse there; a window's parts are found with FindWindow.
    static void MoveMouse(Point global);
    static void MouseDown(Point global, EventModifiers modifiers = 0);
    static void MouseUp(Point global, EventModifiers modifiers = 0);
    // A mouse-down at from with the button held: the next DragWindow,
    // ResizeWindow, TrackGoAway or TrackBox follows the mouse to to, where
    // the button comes up (a mouse-up is queued there).
    static void Drag(Point from, Point to, EventModifiers modifiers = 0);
    // Sends the application target 'appl' 1 (activated) or 2 (deactivated).
    static OSStatus SetApplicationActive(bool active);
};
