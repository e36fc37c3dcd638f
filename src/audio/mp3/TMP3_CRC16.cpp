/*
 * Computes the checksum a byte at a time from a 256-entry table that instances share and the first
 * constructor call builds.
 */
#include "src/audio/mp3/TMP3_CRC16.h"

#include <mutex>

UInt16 TMP3_CRC16::sCRC16Table[256];
bool TMP3_CRC16::sTablesInited = false;

TMP3_CRC16::TMP3_CRC16() {
    // Frames are checked on reader threads too: the table is built once.
    static std::once_flag once;
    std::call_once(once, InitTables);
}

void TMP3_CRC16::InitTables() {
    for (UInt32 i = 0; i < 256; ++i) {
        UInt32 crc = i << 8;
        // Runs one byte through eight single-bit steps; entry 1, for example, becomes 0x8005.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1;
        sCRC16Table[i] = UInt16(crc & 0xFFFF);
    }
    sTablesInited = true;
}

void TMP3_CRC16::Add(UInt8 byte) {
    // The checksum's high byte XOR the new byte picks the entry; the mask drops bits shifted past
    // 16.
    mCRC = ((mCRC << 8) ^ sCRC16Table[((mCRC >> 8) ^ byte) & 0xFF]) & 0xFFFF;
}

void TMP3_CRC16::Add(const UInt8* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) Add(bytes[i]);
}
