// A presenter for tests: keeps the last frame handed over and counts them, answers the
// display-mode calls from a list the test sets, and keeps the video window's placement and
// the pictures it was given.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/window/presenter.h"

namespace platform {

class CapturePresenter : public Presenter {
public:
    CapturePresenter();

    void PresentFrame(const uint32_t* pixels, int32_t width, int32_t height,
                      int32_t pitchBytes) override;
    std::vector<ScreenMode> ListModes() override;
    ScreenMode DesktopMode() override;
    bool EnterFullscreen(const ScreenMode& mode) override;
    void LeaveFullscreen() override;
    void ShowVideo(const VideoPlacement& placement) override;
    void PresentVideoFrame(const uint32_t* pixels, int32_t width, int32_t height,
                           int32_t pitchBytes) override;
    void HideVideo() override;

    // What the test sets: the listed modes, the desktop, and modes to refuse. A mode is
    // entered when its size is listed (at any depth) or is the desktop's, unless refused.
    void SetModes(std::vector<ScreenMode> modes);
    void SetDesktopMode(const ScreenMode& mode);
    void RefuseMode(const ScreenMode& mode);

    // What the test reads.
    uint32_t FrameCount() const;
    int32_t FrameWidth() const;
    int32_t FrameHeight() const;
    std::vector<uint32_t> LastFrame() const;  // width * height pixels, rows packed
    bool IsFullscreen() const;
    ScreenMode CurrentMode() const;  // the mode last entered
    bool IsVideoShown() const;
    VideoPlacement LastVideoPlacement() const;  // of the last ShowVideo
    uint32_t VideoFrameCount() const;           // pictures taken while shown, over all shows
    std::vector<uint32_t> LastVideoFrame() const;
    int32_t VideoFrameWidth() const;
    int32_t VideoFrameHeight() const;

private:
    mutable std::mutex mutex_;
    std::vector<uint32_t> frame_;
    int32_t width_ = 0, height_ = 0;
    uint32_t frames_ = 0;
    std::vector<ScreenMode> modes_;
    std::vector<ScreenMode> refused_;
    ScreenMode desktop_;
    ScreenMode current_;
    bool fullscreen_ = false;
    bool video_shown_ = false;
    VideoPlacement video_placement_;
    uint32_t video_frames_ = 0;
    std::vector<uint32_t> video_frame_;
    int32_t video_width_ = 0, video_height_ = 0;
};

}  // namespace platform
