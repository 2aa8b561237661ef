#pragma once
// What the special functions operate on a webcam control (the control lives with the media
// feature, above them): start and stop it, save its current picture.

#include <string>

class DisplayableValue;

class WebcamControlAbs {
public:
    virtual ~WebcamControlAbs() = default;
    // kind 0: the operator's or the project's request.
    virtual void StartCamera(int kind) = 0;
    virtual void StopCamera(int kind) = 0;
    // Saves the current picture to that path of the runtime; nothing before the first picture.
    virtual void CapturePicture(const std::string& path) = 0;
    // The folder a typed capture name is saved in, and the value the operator types the name
    // into (emptied): the control saves its picture when a name is entered.
    virtual void SetCaptureFolder(const std::string& folder) = 0;
    virtual DisplayableValue& GetCaptureNameValue() = 0;
};
