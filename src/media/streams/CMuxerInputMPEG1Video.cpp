/*
 * Connects the general input with video frames, which keep GOP times and a delay of their own.
 */
#include "src/media/streams/CMuxerInputMPEG1Video.h"

#include "src/media/streams/CMuxerFrameMPEG1Video.h"

CMuxerFrame* CMuxerInputMPEG1Video::CreateFrameSelf() {
    auto* frame = new CMuxerFrameMPEG1Video(ModelledBufferBytes(), fIgnoreUserTimeStamps, fSequenceHeaderStartsSector);
    // Hands over the delay gathered before the frame existed, which AddSCRDelay could only store.
    frame->AddSCRDelay(SCRDelay());
    return frame;
}

CMuxerFrameMPEG1Video* CMuxerInputMPEG1Video::VideoFrame() { return static_cast<CMuxerFrameMPEG1Video*>(Frame()); }

void CMuxerInputMPEG1Video::AddSCRDelay(SInt64 delta) {
    CMuxerInput::AddSCRDelay(delta);
    if (Frame()) VideoFrame()->AddSCRDelay(delta);
}

SInt64 CMuxerInputMPEG1Video::GetGOPStartTime() {
    CheckNextFrame(false);
    // The frame's GOP start time leaves out the delay, so it is added here.
    return Frame() ? VideoFrame()->GetGOPStartTime() + SCRDelay() : 0;
}

long CMuxerInputMPEG1Video::GetGOPDuration() {
    CheckNextFrame(false);
    return Frame() ? VideoFrame()->GetGOPDuration() : 0;
}
