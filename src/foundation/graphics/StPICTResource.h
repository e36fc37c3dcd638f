// A picture resource drawn through one offscreen world shared by all
// pictures, so that it appears in one step. The object owns a private copy of
// the picture.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/files/StResource.h"

class CGraphicsWorld;

class StPICTResource : public StResource {
public:
    StPICTResource(short pictID, unsigned char throwFail = true, unsigned char currentFileOnly = false,
                   bool noOffscreen = false);
    virtual ~StPICTResource();

    // Loads another picture in place of the one held.
    virtual void LoadPicture(short pictID, unsigned char throwFail, unsigned char currentFileOnly);
    // The picture's frame moved by where; nothing without a picture.
    virtual void Draw(Point where, RgnHandle clip);
    virtual void Draw(Rect& rect, RgnHandle clip);
    // Draws straight into the current port instead of through the world.
    virtual void SetNoOffscreen(bool noOffscreen) { fNoOffscreen = noOffscreen; }
    virtual bool GetNoOffscreen() const { return fNoOffscreen; }

    // The world all pictures share: made on first use, grown to the largest
    // picture, kept to the end of the program.
    static CGraphicsWorld* sSharedPICTWorld;

private:
    void DetachPicture();
    void PrepareSharedWorld();
    void DrawDirect(const Rect& rect, RgnHandle clip);
    void DrawThroughWorld(const Rect& rect, RgnHandle clip);

    bool fNoOffscreen;
};
