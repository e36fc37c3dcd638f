// Synthetic raw DV frames for the tests: the DIF blocks a camcorder sends,
// with only the packs the program reads filled in, so that each test states
// the pack bytes it is about.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct DVFrameSpec {
    bool pal = false;
    // Time code as hours, minutes, seconds, frames; negative: no pack.
    int tcHours = 0, tcMinutes = 0, tcSeconds = 0, tcFrames = 0;
    bool timeCode = true;
    // Recording time (VAUX 0x63), seconds since midnight and frame.
    int recSeconds = 36000, recFrames = 0;
    // AAUX source: SMP (0 48 kHz, 1 44.1 kHz, 2 32 kHz) and QU (0 16-bit, 1 12-bit).
    int smp = 0, qu = 0;
    bool audio = true;
    // VAUX source control: BCSYS and DISP.
    int bcsys = 0, disp = 0;
};

inline uint8_t DVBCD(int value) { return uint8_t((value / 10) << 4 | (value % 10)); }

inline std::vector<uint8_t> MakeDVFrame(const DVFrameSpec& s) {
    const int sequences = s.pal ? 12 : 10;
    std::vector<uint8_t> frame(size_t(sequences) * 150 * 80, 0xFF);
    for (int seq = 0; seq < sequences; ++seq) {
        for (int b = 0; b < 150; ++b) {
            uint8_t* block = &frame[(size_t(seq) * 150 + b) * 80];
            int section = b == 0 ? 0 : b < 3 ? 1 : b < 6 ? 2 : (b - 6) % 16 == 0 ? 3 : 4;
            block[0] = uint8_t(section << 5 | 0x1F);
            block[1] = uint8_t(seq << 4 | 7);
            block[2] = uint8_t(b);
            if (section == 0) block[3] = s.pal ? 0xBF : 0x3F;
            if (section == 1) {
                for (int i = 0; i < 6; ++i) block[6 + 8 * i] = 0xFF;
                if (s.timeCode) {
                    uint8_t* pack = block + 6;
                    pack[0] = 0x13;
                    pack[1] = DVBCD(s.tcFrames) | 0x40;
                    pack[2] = DVBCD(s.tcSeconds) | 0x80;
                    pack[3] = DVBCD(s.tcMinutes) | 0x80;
                    pack[4] = DVBCD(s.tcHours) | 0xC0;
                }
            }
            if (section == 2) {
                uint8_t* control = block + 3;
                control[0] = 0x61;
                control[1] = 0xFF;
                control[2] = uint8_t(0xF8 | s.disp);
                control[3] = uint8_t(0xC0 | 0x10 | s.bcsys);
                control[4] = 0xFF;
                uint8_t* rec = block + 8;
                rec[0] = 0x63;
                rec[1] = DVBCD(s.recFrames) | 0xC0;
                rec[2] = DVBCD(s.recSeconds % 60) | 0x80;
                rec[3] = DVBCD(s.recSeconds / 60 % 60) | 0x80;
                rec[4] = DVBCD(s.recSeconds / 3600) | 0xC0;
            }
            if (section == 3) {
                uint8_t* pack = block + 3;
                int which = (b - 6) / 16;
                if (!s.audio) {
                    pack[0] = 0xFF;
                } else if (which % 2 == 0) {
                    pack[0] = 0x50;
                    pack[1] = 0xD4;
                    pack[2] = 0x00;
                    pack[3] = uint8_t(0xC0 | (s.pal ? 0x20 : 0));
                    pack[4] = uint8_t(s.smp << 3 | s.qu);
                } else {
                    pack[0] = 0x51;
                    pack[1] = 0x1C;
                    pack[2] = 0xCF;
                    pack[3] = 0xF8;
                    pack[4] = 0xFF;
                }
            }
        }
    }
    return frame;
}

// A tape of scenes, each a run of frames with consecutive time codes.
struct DVScene {
    int frames;
    int startSecond;
    int qu = 0;
    int smp = 0;
};

inline void WriteDVTape(const std::string& path, const std::vector<DVScene>& scenes, bool pal = false) {
    std::ofstream out(path, std::ios::binary);
    const int fps = pal ? 25 : 30;
    for (const DVScene& scene : scenes)
        for (int i = 0; i < scene.frames; ++i) {
            DVFrameSpec s;
            s.pal = pal;
            int at = scene.startSecond * fps + i;
            s.tcHours = at / fps / 3600;
            s.tcMinutes = at / fps / 60 % 60;
            s.tcSeconds = at / fps % 60;
            s.tcFrames = at % fps;
            s.recSeconds = 36000 + at / fps;
            s.recFrames = at % fps;
            s.qu = scene.qu;
            s.smp = scene.smp;
            std::vector<uint8_t> frame = MakeDVFrame(s);
            out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
        }
}
