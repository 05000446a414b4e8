/*
 * A presenter that keeps what it is given instead of showing it: each picture and video frame is
 * copied into packed rows under one mutex, counted, and read back through the accessors.
 * Fullscreen requests succeed or fail against the mode list, desktop mode and refusals that
 * SetModes, SetDesktopMode and RefuseMode set, so a caller can steer the outcome. Video frames are
 * kept only between ShowVideo and HideVideo.
 */
#include "platform/window/capture_presenter.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Eight modes in four sizes, each at 32 and 24 bits, all with the same last value of 60; the
// desktop is the largest size at 32 bits.
CapturePresenter::CapturePresenter()
    : modes_{{640, 480, 32, 60},  {640, 480, 24, 60},  {800, 600, 32, 60},   {800, 600, 24, 60},
             {1024, 768, 32, 60}, {1024, 768, 24, 60}, {1920, 1080, 32, 60}, {1920, 1080, 24, 60}},
      desktop_{1920, 1080, 32, 60} {}

namespace {

// Rows packed; false for a picture that cannot be.
bool CopyPicture(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                 std::vector<uint32_t>* out) {
    // A row of 4-byte pixels must fit in the pitch: width 640 needs pitchBytes of at least 2560.
    // Any padding past the width is dropped, so out ends with exactly width * height pixels.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchBytes < width * 4) return false;
    out->resize(static_cast<size_t>(width) * height);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(&(*out)[static_cast<size_t>(y) * width],
                    bytes + static_cast<size_t>(y) * pitchBytes, static_cast<size_t>(width) * 4);
    }
    return true;
}

}  // namespace

void CapturePresenter::PresentFrame(const uint32_t* pixels, int32_t width, int32_t height,
                                    int32_t pitchBytes) {
    std::lock_guard lock(mutex_);
    // A rejected picture returns before frame_ is resized, so the last frame, its size and the
    // count all stay as they were.
    if (!CopyPicture(pixels, width, height, pitchBytes, &frame_)) return;
    width_ = width;
    height_ = height;
    ++frames_;
}

void CapturePresenter::ShowVideo(const VideoPlacement& placement) {
    std::lock_guard lock(mutex_);
    video_shown_ = true;
    video_placement_ = placement;
    // Cleared so that a picture from an earlier showing is never read back before the first new
    // frame arrives.
    video_frame_.clear();
    video_width_ = video_height_ = 0;
}

void CapturePresenter::PresentVideoFrame(const uint32_t* pixels, int32_t width, int32_t height,
                                         int32_t pitchBytes) {
    std::lock_guard lock(mutex_);
    // Frames that arrive while the video is hidden are dropped and not counted.
    if (!video_shown_ || !CopyPicture(pixels, width, height, pitchBytes, &video_frame_)) return;
    video_width_ = width;
    video_height_ = height;
    ++video_frames_;
}

void CapturePresenter::HideVideo() {
    std::lock_guard lock(mutex_);
    // The last video frame and placement stay readable after hiding.
    video_shown_ = false;
}

std::vector<ScreenMode> CapturePresenter::ListModes() {
    std::lock_guard lock(mutex_);
    return modes_;
}

ScreenMode CapturePresenter::DesktopMode() {
    std::lock_guard lock(mutex_);
    return desktop_;
}

bool CapturePresenter::EnterFullscreen(const ScreenMode& mode) {
    std::lock_guard lock(mutex_);
    auto same = [&](const ScreenMode& m) {
        return m.width == mode.width && m.height == mode.height &&
               m.bitsPerPixel == mode.bitsPerPixel;
    };
    // A refusal matches size and bits per pixel and is checked first, so a refused mode fails even
    // when it is listed.
    if (std::any_of(refused_.begin(), refused_.end(), same)) return false;
    auto sameSize = [&](const ScreenMode& m) {
        return m.width == mode.width && m.height == mode.height;
    };
    // Only the size is compared here: 800 x 600 at 16 bits passes because 800 x 600 is listed at
    // other depths.
    bool listed = std::any_of(modes_.begin(), modes_.end(), sameSize) ||
                  (desktop_.width == mode.width && desktop_.height == mode.height);
    if (!listed) return false;
    current_ = mode;
    fullscreen_ = true;
    return true;
}

void CapturePresenter::LeaveFullscreen() {
    std::lock_guard lock(mutex_);
    fullscreen_ = false;
    // Leaving resets the current mode to a default ScreenMode.
    current_ = ScreenMode{};
}

void CapturePresenter::SetModes(std::vector<ScreenMode> modes) {
    std::lock_guard lock(mutex_);
    // Replacing the list leaves the current mode and fullscreen state as they are.
    modes_ = std::move(modes);
}

void CapturePresenter::SetDesktopMode(const ScreenMode& mode) {
    std::lock_guard lock(mutex_);
    desktop_ = mode;
}

void CapturePresenter::RefuseMode(const ScreenMode& mode) {
    std::lock_guard lock(mutex_);
    refused_.push_back(mode);
}

uint32_t CapturePresenter::FrameCount() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

int32_t CapturePresenter::FrameWidth() const {
    std::lock_guard lock(mutex_);
    return width_;
}

int32_t CapturePresenter::FrameHeight() const {
    std::lock_guard lock(mutex_);
    return height_;
}

std::vector<uint32_t> CapturePresenter::LastFrame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

bool CapturePresenter::IsFullscreen() const {
    std::lock_guard lock(mutex_);
    return fullscreen_;
}

ScreenMode CapturePresenter::CurrentMode() const {
    std::lock_guard lock(mutex_);
    return current_;
}

bool CapturePresenter::IsVideoShown() const {
    std::lock_guard lock(mutex_);
    return video_shown_;
}

VideoPlacement CapturePresenter::LastVideoPlacement() const {
    std::lock_guard lock(mutex_);
    return video_placement_;
}

uint32_t CapturePresenter::VideoFrameCount() const {
    std::lock_guard lock(mutex_);
    return video_frames_;
}

std::vector<uint32_t> CapturePresenter::LastVideoFrame() const {
    std::lock_guard lock(mutex_);
    return video_frame_;
}

int32_t CapturePresenter::VideoFrameWidth() const {
    std::lock_guard lock(mutex_);
    return video_width_;
}

int32_t CapturePresenter::VideoFrameHeight() const {
    std::lock_guard lock(mutex_);
    return video_height_;
}

}  // namespace platform
