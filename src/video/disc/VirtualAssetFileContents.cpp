/*
 * Passes the builder's calls on to the asset's converter, which is looked up anew each time and so
 * must stay registered until the last piece closes.
 */
#include "src/video/disc/VirtualAssetFileContents.h"

#include "src/foundation/core/LException.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/video/disc/UEncodedItems.h"

CMediaConverter& VirtualAssetFileContents::Converter() const {
    const tEncodedMovie* movie = UEncodedItems::GetMovie(fAsset);
    if (!movie || !movie->converter) LException::Throw('nilP');
    return *movie->converter;
}

void VirtualAssetFileContents::Open() {
    // Later pieces continue the running pass, so pieces must be read in order.
    if (fIsFirst) Converter().StartVirtualPass2();
}

void VirtualAssetFileContents::Read(void* buffer, long count) { Converter().ReadVirtualPass2(buffer, count); }

void VirtualAssetFileContents::Close() {
    if (fIsLast) Converter().EndVirtualPass2();
}
