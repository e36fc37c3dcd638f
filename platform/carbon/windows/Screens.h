// The screens. Until a presenter shows real windows the program runs on the
// headless screen: one main screen of 1280 x 800 pixels whose top 22 pixels
// are the menu bar. A presenter with a display sets the size of its screen;
// more screens can stand beside the main one (AddScreen), each a graphics
// device in the device list after the main device.
#pragma once

#include "base/MacTypes.h"

// QuickDraw includes this header first: its handles are named here too.
struct OpaqueGDevice;
using GDHandle = OpaqueGDevice*;
struct MacRegion;
using RgnHandle = MacRegion*;

struct BitMap {
    Ptr baseAddr;
    short rowBytes;
    Rect bounds;
};

// The main screen's bitmap as the QuickDraw globals describe it: only the
// bounds are meaningful (no pixels are kept).
BitMap* GetQDGlobalsScreenBits(BitMap* screenBits);
short GetMBarHeight();

// Every change of the screens sends each window the constrain event
// (WindowEvents.h). Main thread only.
void SetMainScreenSize(short width, short height);

// A further screen at the given global rectangle; RemoveAddedScreens leaves
// the main screen alone again.
GDHandle AddScreen(const Rect& globalBounds);
void RemoveAddedScreens();

// The devices, the main one first; GetNextDevice answers null after the last.
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);
// The device's global rectangle (its gdRect); -50 for an unknown device.
OSStatus GetDeviceRect(GDHandle device, Rect* globalBounds);
// Where windows may be placed on the device: all of it, less the menu bar on
// the main screen (there is no Dock).
OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect);

using DeviceLoopFlags = UInt32;
enum : DeviceLoopFlags {
    singleDevices = 1 << 0,
    dontMatchSeeds = 1 << 1,
    allDevices = 1 << 2,
};
using DeviceLoopDrawingProcPtr = void (*)(short depth, short deviceFlags, GDHandle targetDevice, long userData);
using DeviceLoopDrawingUPP = DeviceLoopDrawingProcPtr;
inline DeviceLoopDrawingUPP NewDeviceLoopDrawingUPP(DeviceLoopDrawingProcPtr proc) { return proc; }
inline void DisposeDeviceLoopDrawingUPP(DeviceLoopDrawingUPP) {}
// Calls the procedure once for every screen that the region (in the current
// port's coordinates) touches, in the device list's order, or for every
// screen with allDevices. The screens all have one depth, so singleDevices
// changes nothing.
void DeviceLoop(RgnHandle drawingRgn, DeviceLoopDrawingUPP drawingProc, long userData, DeviceLoopFlags flags);
