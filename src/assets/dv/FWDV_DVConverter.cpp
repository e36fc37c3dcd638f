/*
 * Reads the sound parameters of each camcorder frame and passes them to the base converter before
 * the frame is queued.
 */
#include "src/assets/dv/FWDV_DVConverter.h"

#include "src/assets/dv/DVFrameParsing.h"

// The preview starts with 12-bit sound at 32 kHz until a frame says otherwise.
FWDV_DVConverter::FWDV_DVConverter(const FWDV_Port& port, bool pal)
    : FWDV_Converter(port, pal ? 25.0 : 29.97, 12, 32000), fPAL(pal) {}

int FWDV_DVConverter::EnqueueDataPacket(const packet& data, PacketKind kind) {
    if (kind != kBoth || !data) return -50;
    int seconds = 0, frames = 0, rate = 0, bits = 0;
    if (int code = DVF_ExtractPars(data->data(), int(data->size()), seconds, frames, rate, bits, !fSeenValid))
        return code;
    if (int code = ChangeAudioPars(bits, rate)) return code;
    // Set only after a frame was parsed, so failing frames leave the strict reading on and never
    // reach the queue.
    fSeenValid = true;
    return FWDV_Converter::EnqueueDataPacket(data, kBoth);
}
