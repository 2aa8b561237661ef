#pragma once
// Tells a waiting process that the first frame was drawn: when the environment names a file
// descriptor in HMI_FIRST_FRAME_FD, one byte is written to it and it is closed. The start-up
// benchmark measures the time from exec to that byte; without the variable nothing happens.

class FirstFrameSignal {
public:
    // Sends the signal once; later calls do nothing.
    void FrameShown();

private:
    bool m_sent = false;
};
