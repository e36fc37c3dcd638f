// The still-picture encodings of the video disc kinds, and the menu theme:
// the first layered document of the bundle's "Themes" folder that has every
// layer a menu needs, with the places and text sizes of its pieces.
//
// Rectangles are top, left, bottom, right in the theme picture's pixels.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/video/menus/CPSFile.h"

class TMediaSettingsSystem;

// The layers of a theme, by name.
extern const char* const kVideoLayerBackground;
extern const char* const kVideoLayerFrame1;
extern const char* const kVideoLayerFrame2;
extern const char* const kVideoLayerFrame3;
extern const char* const kVideoLayerFrame1Selected;
extern const char* const kVideoLayerFrame2Selected;
extern const char* const kVideoLayerFrame3Selected;
extern const char* const kVideoLayerImage1;
extern const char* const kVideoLayerImage2;
extern const char* const kVideoLayerImage3;
extern const char* const kVideoLayerTitle;
extern const char* const kVideoLayerText11;
extern const char* const kVideoLayerText12;
extern const char* const kVideoLayerText13;
extern const char* const kVideoLayerText21;
extern const char* const kVideoLayerText22;
extern const char* const kVideoLayerText23;
extern const char* const kVideoLayerText31;
extern const char* const kVideoLayerText32;
extern const char* const kVideoLayerText33;
extern const char* const kVideoLayerIndexText1;
extern const char* const kVideoLayerIndexText2;
extern const char* const kVideoLayerIndexText3;
extern const char* const kVideoLayerBackward;
extern const char* const kVideoLayerForward;
extern const char* const kVideoLayerBackwardSelected;
extern const char* const kVideoLayerForwardSelected;
// By item place (0-based): the picture places, the number places and the
// text lines (place x 3 + line).
extern const char* const kVideoLayerImage[3];
extern const char* const kVideoLayerFrame[3];
extern const char* const kVideoLayerFrameSelected[3];
extern const char* const kVideoLayerIndexText[3];
extern const char* const kVideoLayerText[9];

class UVideoStills {
public:
    enum EStillSettings : SInt32 {
        kVCDHighNTSC = 0,
        kVCDHighPAL = 1,
        kVCDNormalNTSC = 2,
        kVCDNormalPAL = 3,
        kVCDMenuNTSC = 4,
        kVCDMenuPAL = 5,
        kSVCDMenuNTSC = 6,
        kSVCDMenuPAL = 7,
        kSVCDSlideNTSC = 8,
        kSVCDSlidePAL = 9,
        kDVDStillNTSC = 10,
        kDVDStillPAL = 11,
    };

    struct tSettings {
        SInt32 index;
        SInt32 format;   // 2 MPEG-1, 3 MPEG-2
        SInt32 standard; // 1 NTSC, 2 PAL
        SInt16 width;
        SInt16 height;
        SInt32 bufferSize;
        UInt8 streamID;
        SInt32 bitRate;
        UInt8 flag;
    };

    struct tVideoMenuMeasurements {
        Rect frameRect;
        Rect imageRects[3];
        Rect frameRects[3];
        Rect backwardRect;
        Rect forwardRect;
        Rect buttonRects[3];
        Rect previousButtonRect;
        Rect nextButtonRect;
        PSTextInfo titleText;
        PSTextInfo indexTexts[3];
        PSTextInfo itemTexts[9];
    };

    static constexpr long kThemeLayerCount = 27;
    static constexpr int kButtonAlpha = 85;

    static const tSettings& Settings(EStillSettings setting);
    static bool IsVCDSetting(EStillSettings setting) { return setting >= 0 && setting <= 5; }
    static bool IsPAL(EStillSettings setting) { return Settings(setting).standard == 2; }

    // A new theme file (the caller's) with its measurements, or null.
    static CPSFile* GetCurrentTheme(tVideoMenuMeasurements& m);
    static bool IsValidTheme(CPSFile& file, tVideoMenuMeasurements& m);
    // Forgets the remembered theme (tests, and a new "Themes" folder).
    static void ForgetTheme();
    // The folder the themes are looked for in; by default the bundle's.
    static void SetThemesFolder(const TFSSpec& folder);
};
