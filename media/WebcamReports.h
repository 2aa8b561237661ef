#pragma once
// How the webcam's worker reaches its control: kit commands that the GUI thread runs in its
// next frame step, each holding only a weak handle to the control's shared state, so that a
// report arriving after the control is gone does nothing.

#include <memory>
#include <string>

namespace KTN::Controls::Webcam {

// What the reports call on the GUI thread.
class WebcamTargetAbs {
public:
    virtual ~WebcamTargetAbs() = default;
    virtual void OnRequestDone(bool newImage, bool failed, bool closed, const std::string& fileName) = 0;
    virtual void OnImageFile(const std::string& fileName) = 0;
    // The worker's request failed: the control stops (it clears its started state).
    virtual void OnFailureStop() = 0;
};

// Owned by the control through a shared pointer; the worker side keeps weak handles.
struct SharedState {
    WebcamTargetAbs* target = nullptr;
};
using SharedStateHandle = std::weak_ptr<SharedState>;

// Any thread.
void PostClosedReport(const SharedStateHandle& state);
void PostRequestDoneReport(const SharedStateHandle& state, bool newImage, bool failed, const std::string& fileName);
void PostImageFileReport(const SharedStateHandle& state, const std::string& fileName);
void PostFailureStop(const SharedStateHandle& state);

} // namespace KTN::Controls::Webcam
