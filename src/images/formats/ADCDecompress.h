// Decoding of ADC-compressed chunks: literal runs and back references of
// 2- and 3-byte tokens.
#pragma once

// Decodes exactly destinationLength bytes: 0, or 1000 when the stream is
// broken (it runs out, overflows the output, or refers before its start).
long ADCDecompressData(const void* source, long sourceLength, void* destination, long destinationLength);
