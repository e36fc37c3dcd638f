// What the encoding of one write made of each asset, until the write is
// done: a movie's program stream (its file, or the converter that makes it
// again while the disc is written) with its length and its index of pictures
// (the sector of each group of pictures in the stream and its time), and the
// segment item file of each slide.
#pragma once

#include "src/foundation/files/TFSSpec.h"

#include <memory>
#include <vector>

class CMediaConverter;
class KavorMediaAsset;
class VirtualFileContents;

struct tStreamRecord {
    long sector;  // within the stream, in 2324-byte packs
    SInt64 time;  // 90 kHz
};

struct tEncodedMovie {
    TFSSpec file;
    // Instead of the file: the stream comes from its virtual pass 2, out of
    // the elementary streams in the folder.
    std::shared_ptr<CMediaConverter> converter;
    TFSSpec folder;
    SInt64 bytes = 0;
    SInt64 videoDuration = 0;  // 90 kHz
    SInt64 audioDuration = 0;
    bool pal = false;
    std::vector<tStreamRecord> records;
};

class UEncodedItems {
public:
    static void SetMovie(const KavorMediaAsset* asset, const tEncodedMovie& movie);
    // Null when the asset has none.
    static const tEncodedMovie* GetMovie(const KavorMediaAsset* asset);
    static void SetStill(const KavorMediaAsset* asset, const TFSSpec& item);
    static const TFSSpec* GetStill(const KavorMediaAsset* asset);
    static void Clear();
    // The elementary streams of the converted movies and their folders,
    // made for one write only.
    static void RemoveConverted();

    // The index of a program stream: every pack that starts a group of
    // pictures (or a sequence), with the presentation time of the video
    // packet it lies in.
    static std::vector<tStreamRecord> IndexStream(const TFSSpec& file);
    // The same of the stream's first bytes, read in order.
    static std::vector<tStreamRecord> IndexStream(VirtualFileContents& stream, SInt64 bytes);
};
