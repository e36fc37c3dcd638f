// Icon Services and icon suites over the freedesktop icon theme.
//
// An IconRef stands for one icon at every size. The system's generic icons
// (creator 'macs') are the theme's icons of the same meaning, looked up in
// the icon themes ("Adwaita", then "hicolor") of the XDG data folders; where
// the theme has no PNG of the name, the bundle's Resources/icons/NAME-SIZE.png
// stands in. A file's icon is the icon of its GIO content type, or, when its
// Finder flags carry kHasCustomIcon, the custom icon family (-16455) of its
// resource fork; a folder keeps its custom icon in its "Icon\r" file.
//
// An icon suite is a handle of icon images: the classic members ('ICN#',
// 'icl8', 'icl4', 'ics#', 'ics8', 'ics4') of one resource id in the resource
// chain or, where the chain has none, the bundle's Resources/icons/ID-SIZE.png.
// Give suites back with DisposeIconSuite.
#pragma once

#include "carbon/drawing/Icons.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "files/Files.h"
#include "files/folders/Folders.h"

struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;
using IconSelectorValue = UInt32;
using IconServicesUsageFlags = UInt32;
using PlotIconRefFlags = UInt32;

enum : IconTransformType {
    kTransformDisabled = 1,
    kTransformSelected = 0x4000,
};

enum : IconServicesUsageFlags {
    kIconServicesNormalUsageFlag = 0,
};

enum : PlotIconRefFlags {
    kPlotIconRefNormalFlags = 0,
};

enum : IconSelectorValue {
    kSelectorLarge1Bit = 0x00000001,
    kSelectorLarge4Bit = 0x00000002,
    kSelectorLarge8Bit = 0x00000004,
    kSelectorSmall1Bit = 0x00000100,
    kSelectorSmall4Bit = 0x00000200,
    kSelectorSmall8Bit = 0x00000400,
    kSelectorAllLargeData = 0x000000FF,
    kSelectorAllSmallData = 0x0000FF00,
    kSelectorAllAvailableData = 0xFFFFFFFF,
};

inline constexpr OSType kSystemIconsCreator = 'macs';
inline constexpr OSType kGenericFolderIcon = 'fldr';
inline constexpr OSType kGenericApplicationIcon = 'APPL';
inline constexpr OSType kGenericDocumentIcon = 'docu';
inline constexpr OSType kGenericCDROMIcon = 'cddr';
inline constexpr OSType kGenericHardDiskIcon = 'hdsk';
inline constexpr SInt16 kCustomIconResource = -16455;

inline constexpr OSErr invalidIconRefErr = -2580;
inline constexpr OSErr noSuchIconErr = -2581;

// ---- icon references ----

// The system's icons: creator 'macs' with a generic type above; the volume is
// not consulted. noSuchIconErr for any other pair. Each call gives one more
// reference to the same icon.
OSErr GetIconRef(SInt16 vRefNum, OSType creator, OSType iconType, IconRef* theIconRef);
// The icon of a file or folder, and its Finder label (0-7) when theLabel is
// not null.
OSErr GetIconRefFromFile(const FSSpec* theFile, IconRef* theIconRef, SInt16* theLabel);
OSErr AcquireIconRef(IconRef theIconRef);
OSErr ReleaseIconRef(IconRef theIconRef);
OSErr GetIconRefOwners(IconRef theIconRef, UInt16* owners);

// Draws the icon into the largest square centred in theRect, in the current
// port. Disabled draws it at half strength, selected darkened; the alignment
// is always none.
OSErr PlotIconRef(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                  IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);
OSStatus PlotIconRefInContext(CGContextRef inContext, const CGRect* inRect, IconAlignmentType inAlign,
                              IconTransformType inTransform, const RGBColor* inLabelColor,
                              PlotIconRefFlags inFlags, IconRef inIconRef);

// ---- icon suites ----

// resNotFound when neither the chain nor the bundle holds an icon of that id
// for the selector.
OSErr GetIconSuite(Handle* theIconSuite, SInt16 theResID, IconSelectorValue selector);
OSErr PlotIconSuite(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                    Handle theIconSuite);
// The suite's images are its own, so disposeData changes nothing.
OSErr DisposeIconSuite(Handle theIconSuite, Boolean disposeData);
