// The opaque references of windows and Carbon event targets that dialogs and
// sheets hand out. Only the dialog and sheet calls of this build make windows.
#pragma once

using WindowRef = struct OpaqueWindowPtr*;
using WindowPtr = WindowRef;
using EventTargetRef = struct OpaqueEventTargetRef*;
