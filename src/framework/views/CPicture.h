// A panorama that shows one picture: at its own size, scrolled within the
// panorama's bounds, or scaled to fill the pane. A scaled picture one pixel
// thin is a divider of an old dialog layout and draws as a theme separator.
#pragma once

#include "src/framework/views/CPanorama.h"

class CPicture : public CPanorama {
public:
    // No picture, not scaled; a resize redraws only what it uncovers.
    CPicture();
    CPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
             SizingOption hSizing, SizingOption vSizing);
    // Releases the picture it owns: a resource becomes purgeable again, any
    // other picture is disposed of.
    ~CPicture() override;

    void IPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                  short vPlace, SizingOption hSizing, SizingOption vSizing);
    // The panorama's template, then the 'PICT' id (0: none) and the scaled
    // flag, 16-bit big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // 'PICT' id; a missing resource fails.
    virtual void UsePICT(short pictureID);
    // Takes the picture and sizes the bounds to it. The previous picture is
    // not released: whoever gave it keeps it.
    virtual void SetMacPicture(PicHandle picture);
    virtual PicHandle GetMacPicture() const { return fMacPicture; }
    // Scaled, the whole picture fills the frame and a resize redraws it all.
    virtual void SetScaled(bool scaled);
    virtual bool GetScaled() const { return fScaled; }
    // An unscaled picture drawn into this rectangle instead of the bounds;
    // null goes back to the bounds.
    virtual void SetPictureBounds(const Rect* bounds, bool redraw);
    // The pane takes the bounds' size; the origin stays.
    virtual void FrameToBounds();
    // A scaled picture 1 pixel wide or high becomes a divider line and grows
    // 3 pixels at the bottom.
    virtual void AdjustForDividerLine();
    bool IsDividerLine() const { return fIsDividerLine; }

    void Activate() override;
    void Deactivate() override;
    void Draw(Rect* area) override;
    // A scaled picture takes the new frame as its bounds.
    void ResizeFrame(const Rect* delta) override;

protected:
    // The picture's frame at (0, 0); empty without a picture.
    void PictureRect(LongRect* rect) const;
    void DrawDividerLine();
    void ReleasePicture();

    PicHandle fMacPicture = nullptr;
    bool fScaled = false;
    bool fIsResource = false;
    bool fOwnsPicture = false;
    bool fIsDividerLine = false;
    Rect fPictureBounds{};
    bool fHasPictureBounds = false;
};
