// The question a document asks when the image file a track was made from
// cannot be found (alert 601): locate it, skip the track, or stop opening.
#pragma once

class CKavorSaver;

class UMissingImage {
public:
    static constexpr short kAlert = 601;
    enum : short { kChooseImageItem = 1, kSkipTrackItem = 2, kStopOpeningItem = 3 };

    // True when the user chooses to locate the image; skipping the track or
    // stopping the opening throws the silent code (stopping also stops the
    // saver from opening further tracks).
    static bool AskToLocate(CKavorSaver& saver, short reference);
};
