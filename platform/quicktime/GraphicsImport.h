// Graphics importers: a still picture file (PNG, JPEG, TIFF, Photoshop, BMP,
// GIF and the other image formats the FFmpeg libraries read) opened for its
// size and image description and drawn, scaled, into a 32-bit world.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "files/Files.h"
#include "quicktime/ImageCompression.h"
#include "quicktime/Movies.h"

struct GraphicsImporterRecord;
using GraphicsImportComponent = GraphicsImporterRecord*;

// cantFindHandler when the file is no still picture this platform reads.
OSErr GetGraphicsImporterForFile(const FSSpec* file, GraphicsImportComponent* importer);
OSErr GraphicsImportGetNaturalBounds(GraphicsImportComponent importer, Rect* naturalBounds);
// A new image description the caller disposes: the format as its
// compression type ('png ', 'jpeg', 'tiff', '8BPS', 'BMPf', 'GIFf', or the
// codec's tag), the size, 72 dpi, depth 32 with alpha else 24.
OSErr GraphicsImportGetImageDescription(GraphicsImportComponent importer, ImageDescriptionHandle* description);
OSErr GraphicsImportSetGWorld(GraphicsImportComponent importer, CGrafPtr port, GDHandle device);
// Draws the picture scaled to the world's bounds.
OSErr GraphicsImportDraw(GraphicsImportComponent importer);
OSErr CloseComponent(GraphicsImportComponent importer);

// Whether the file opens as a still picture (a graphics importer takes it)
// and whether as a movie (FFmpeg finds a video or sound stream with a picture
// size or a sample rate). The type, extension and flags are not used: the
// content decides. The preference answer is the still's.
OSErr CanQuickTimeOpenFile(const FSSpec* file, OSType fileType, OSType fileNameExtension,
                           Boolean* canOpenWithGraphicsImporter, Boolean* canOpenAsMovie,
                           Boolean* preferGraphicsImporter, UInt32 flags);
