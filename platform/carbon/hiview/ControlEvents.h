// The Carbon events of views and controls, their parameters, and the
// features and parts they speak of.
#pragma once

#include "carbon/events/CarbonEvents.h"

enum : UInt32 {
    kEventClassTextInput = 'text',
};

// Control events. The view system sends them to the view alone (they do not
// travel to its superview or window), but for the click interception, which
// goes up from the clicked view's superview.
enum : UInt32 {
    kEventControlHit = 1,
    kEventControlSimulateHit = 2,
    kEventControlHitTest = 3,
    kEventControlDraw = 4,
    kEventControlSetFocusPart = 7,
    kEventControlGetFocusPart = 8,
    kEventControlActivate = 9,
    kEventControlDeactivate = 10,
    kEventControlClickActivation = 13,
    kEventControlInterceptSubviewClick = 16,
    kEventControlDragEnter = 18,
    kEventControlDragWithin = 19,
    kEventControlDragLeave = 20,
    kEventControlDragReceive = 21,
    kEventControlTrack = 51,
    kEventControlGetPartRegion = 101,
    kEventControlGetPartBounds = 102,
    kEventControlSetData = 103,
    kEventControlGetData = 104,
    kEventControlGetSizeConstraints = 105,
    kEventControlValueFieldChanged = 151,
    kEventControlAddedSubControl = 152,
    kEventControlRemovingSubControl = 153,
    kEventControlBoundsChanged = 154,
    kEventControlVisibilityChanged = 157,
    kEventControlTitleChanged = 158,
    kEventControlOwningWindowChanged = 159,
    kEventControlHiliteChanged = 160,
    kEventControlEnabledStateChanged = 161,
    kEventControlInitialize = 1000,
    kEventControlDispose = 1001,
    kEventControlGetOptimalBounds = 1003,
};

enum : UInt32 {
    kEventTextInputUnicodeForKeyEvent = 2,
};

// Mouse events: a tracking region entered or left, and the button.
enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseEntered = 8,
    kEventMouseExited = 9,
};

enum : EventParamName {
    kEventParamControlPart = 'cprt',
    kEventParamControlPreviousPart = 'copc',
    kEventParamControlCurrentPart = 'cnpc',
    kEventParamControlInvalRgn = 'civr',
    kEventParamControlFocusEverything = 'cfev',
    kEventParamControlFeatures = 'cftr',
    kEventParamControlDataTag = 'cdtg',
    kEventParamControlDataBuffer = 'cdbf',
    kEventParamControlDataBufferSize = 'cdbs',
    kEventParamControlRegion = 'crgn',
    kEventParamControlOptimalBounds = 'cobn',
    kEventParamControlOptimalBaselineOffset = 'cobo',
    kEventParamMinimumSize = 'mnsz',
    kEventParamMaximumSize = 'mxsz',
    kEventParamControlWouldAcceptDrop = 'cldg',
    kEventParamControlSubControl = 'csub',
    kEventParamControlAction = 'caup',
    kEventParamControlOriginalOwningWindow = 'ooww',
    kEventParamControlCurrentOwningWindow = 'coww',
    kEventParamDragRef = 'drag',
    kEventParamMouseTrackingRef = 'mtrf',
    kEventParamTextInputSendText = 'tstx',
    kEventParamTextInputSendKeyboardEvent = 'tske',
};

enum : EventParamType {
    typeControlPartCode = 'cprt',
    typeControlActionUPP = 'caup',
    typeDragRef = 'drag',
    typeMouseTrackingRef = 'mtrf',
};

// Which bounds changed ('attr' of a bounds change).
enum : UInt32 {
    kControlBoundsChangeSizeChanged = 1 << 2,
    kControlBoundsChangePositionChanged = 1 << 3,
};

// What a view can do ('cftr' of the initialise event).
enum : UInt32 {
    kControlSupportsGhosting = 1 << 0,
    kControlSupportsEmbedding = 1 << 1,
    kControlSupportsFocus = 1 << 2,
    kControlWantsIdle = 1 << 3,
    kControlWantsActivate = 1 << 4,
    kControlHandlesTracking = 1 << 5,
    kControlSupportsDataAccess = 1 << 6,
    kControlHasSpecialBackground = 1 << 7,
    kControlGetsFocusOnClick = 1 << 8,
    kControlSupportsCalcBestRect = 1 << 9,
    kControlSupportsLiveFeedback = 1 << 10,
    kControlHasRadioBehavior = 1 << 11,
    kControlSupportsDragAndDrop = 1 << 12,
    kControlAutoToggles = 1 << 14,
    kControlSupportsGetRegion = 1 << 17,
    kControlSupportsFlattening = 1 << 19,
    kControlSupportsSetCursor = 1 << 20,
    kControlSupportsContextualMenus = 1 << 21,
    kControlSupportsClickActivation = 1 << 22,
};

// Parts beside the scroll bar's (Controls.h).
enum : ControlPartCode {
    kControlEntireControl = 0,
    kControlLabelPart = 1,
    kControlMenuPart = 2,
    kControlTrianglePart = 4,
    kControlEditTextPart = 5,
    kControlPicturePart = 6,
    kControlIconPart = 7,
    kControlClockPart = 8,
    kControlListBoxPart = 24,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 12,
    kControlStructureMetaPart = -1,
    kControlContentMetaPart = -2,
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
    kControlFocusPrevPart = -2,
};
