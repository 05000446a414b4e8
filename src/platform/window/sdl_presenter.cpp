#include "platform/window/sdl_presenter.h"

#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The start-up benchmark (bench/first_frame.sh) names a file in this variable to learn when the
// first frames reach the window; without it nothing is written. Only the first frames are
// noted: the benchmark needs no more, and a forgotten variable cannot fill a disk.
constexpr const char* kFrameTimesVariable = "MOVRA_BENCH_FRAME_TIMES";
constexpr uint32_t kFramesNoted = 16;

// Whether every pixel has the first one's colour (a cleared frame, nothing drawn on it yet).
bool OneColour(const std::vector<uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == pixels[0]; });
}

}  // namespace

SdlPresenter::SdlPresenter(SDL_Window* window)
    : SdlPresenter(window, window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr) {}

SdlPresenter::SdlPresenter(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer), uiThread_(std::this_thread::get_id()) {
    SDL_AddEventWatch(&SdlPresenter::MapPointerToFrame, this);
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ == static_cast<uint32_t>(-1)) wakeEvent_ = 0;
    // Read when a texture is made: the scaled full-screen picture is smoothed.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    RefreshModes();
    if (const char* path = std::getenv(kFrameTimesVariable); path != nullptr && *path != 0) {
        frameTimes_ = std::fopen(path, "ae");  // e: not inherited by programs we start
    }
}

SdlPresenter::~SdlPresenter() {
    SDL_DelEventWatch(&SdlPresenter::MapPointerToFrame, this);
    Shutdown();
    if (cursorHidden_) SDL_ShowCursor(SDL_ENABLE);
    if (videoTexture_) SDL_DestroyTexture(videoTexture_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (frameTimes_) std::fclose(frameTimes_);
}

void SdlPresenter::Shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    for (auto& r : requests_) r->done = true;  // ok stays false
    requests_.clear();
    requestDone_.notify_all();
}

void SdlPresenter::Wake() {
    if (wakeEvent_ == 0) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
}

void SdlPresenter::PresentFrame(const uint32_t* pixels, int32_t width, int32_t height,
                                int32_t pitchBytes) {
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchBytes < width * 4) return;
    {
        std::lock_guard lock(mutex_);
        pending_.resize(static_cast<size_t>(width) * height);
        const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(&pending_[static_cast<size_t>(y) * width],
                        bytes + static_cast<size_t>(y) * pitchBytes,
                        static_cast<size_t>(width) * 4);
        }
        pendingWidth_ = width;
        pendingHeight_ = height;
        hasPending_ = true;
    }
    Wake();
}

void SdlPresenter::FitRect(int32_t fw, int32_t fh, int32_t ow, int32_t oh, int32_t out[4]) {
    // Compare ow / fw with oh / fh without rounding: the narrower ratio decides.
    int64_t w, h;
    if (int64_t{ow} * fh <= int64_t{oh} * fw) {
        w = ow;
        h = int64_t{fh} * ow / fw;
    } else {
        h = oh;
        w = int64_t{fw} * oh / fh;
    }
    out[0] = static_cast<int32_t>((ow - w) / 2);
    out[1] = static_cast<int32_t>((oh - h) / 2);
    out[2] = static_cast<int32_t>(w);
    out[3] = static_cast<int32_t>(h);
}

int SdlPresenter::MapPointerToFrame(void* self, SDL_Event* event) {
    auto* presenter = static_cast<SdlPresenter*>(self);
    int32_t* x = nullptr;
    int32_t* y = nullptr;
    uint32_t window_id = 0;
    if (event->type == SDL_MOUSEMOTION) {
        x = &event->motion.x, y = &event->motion.y, window_id = event->motion.windowID;
    } else if (event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) {
        x = &event->button.x, y = &event->button.y, window_id = event->button.windowID;
    }
    if (x == nullptr || presenter->window_ == nullptr ||
        window_id != SDL_GetWindowID(presenter->window_)) {
        return 1;
    }
    // Only the UI thread changes what is shown, and SDL's events arrive on it.
    const int32_t fw = presenter->shownWidth_, fh = presenter->shownHeight_;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(presenter->window_, &ww, &wh);
    if (fw <= 0 || fh <= 0 || ww <= 0 || wh <= 0 || (fw == ww && fh == wh)) return 1;
    int32_t fit[4];
    FitRect(fw, fh, ww, wh, fit);
    if (fit[2] <= 0 || fit[3] <= 0) return 1;
    // A point in a bar maps outside the frame; the engine clips as it pleases.
    auto map = [](int32_t v, int32_t origin, int32_t shown, int32_t size) {
        const int64_t scaled = (int64_t{v} - origin) * size;
        return static_cast<int32_t>(scaled >= 0 ? scaled / shown
                                                : -((-scaled + shown - 1) / shown));
    };
    *x = map(*x, fit[0], fit[2], fw);
    *y = map(*y, fit[1], fit[3], fh);
    return 1;
}

void SdlPresenter::ShowVideo(const VideoPlacement& placement) {
    {
        std::lock_guard lock(mutex_);
        videoShown_ = true;
        videoChanged_ = true;
        videoPlacement_ = placement;
        hasPendingVideo_ = false;
    }
    Wake();
}

void SdlPresenter::PresentVideoFrame(const uint32_t* pixels, int32_t width, int32_t height,
                                     int32_t pitchBytes) {
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchBytes < width * 4) return;
    {
        std::lock_guard lock(mutex_);
        if (!videoShown_) return;
        pendingVideo_.resize(static_cast<size_t>(width) * height);
        const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(&pendingVideo_[static_cast<size_t>(y) * width],
                        bytes + static_cast<size_t>(y) * pitchBytes,
                        static_cast<size_t>(width) * 4);
        }
        pendingVideoWidth_ = width;
        pendingVideoHeight_ = height;
        hasPendingVideo_ = true;
    }
    Wake();
}

void SdlPresenter::HideVideo() {
    {
        std::lock_guard lock(mutex_);
        videoShown_ = false;
        videoChanged_ = true;
        hasPendingVideo_ = false;
    }
    Wake();
}

bool SdlPresenter::TakeVideoState() {
    std::lock_guard lock(mutex_);
    bool changed = false;
    if (videoChanged_) {
        videoChanged_ = false;
        drawnVideoShown_ = videoShown_;
        drawnPlacement_ = videoPlacement_;
        shownVideo_.clear();  // a video window starts black
        changed = true;
    }
    if (hasPendingVideo_) {
        shownVideo_.swap(pendingVideo_);
        shownVideoWidth_ = pendingVideoWidth_;
        shownVideoHeight_ = pendingVideoHeight_;
        hasPendingVideo_ = false;
        changed = true;
    }
    return changed;
}

void SdlPresenter::ShowCursorForVideo() {
    const bool hide = drawnVideoShown_ && drawnPlacement_.hide_cursor;
    if (hide == cursorHidden_) return;
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    cursorHidden_ = hide;
}

void SdlPresenter::PlaceVideo(const VideoPlacement& p, int32_t fw, int32_t fh, int32_t ow,
                              int32_t oh, int32_t out[4]) {
    // The placement belongs to frames of its own size, which are scaled to the output as the
    // frames shown are.
    if (p.frame_width > 0 && p.frame_height > 0) {
        fw = p.frame_width;
        fh = p.frame_height;
    }
    out[0] = out[1] = out[2] = out[3] = 0;
    if (fw <= 0 || fh <= 0 || p.width <= 0 || p.height <= 0) return;
    int32_t fit[4];
    FitRect(fw, fh, ow, oh, fit);
    auto scale = [](int32_t v, int32_t shown, int32_t size) {
        return static_cast<int32_t>(int64_t{v} * shown / size);
    };
    out[0] = fit[0] + scale(p.x, fit[2], fw);
    out[1] = fit[1] + scale(p.y, fit[3], fh);
    out[2] = fit[0] + scale(p.x + p.width, fit[2], fw) - out[0];
    out[3] = fit[1] + scale(p.y + p.height, fit[3], fh) - out[1];
}

void SdlPresenter::DrawVideo(int32_t ow, int32_t oh) {
    PlaceVideo(drawnPlacement_, shownWidth_, shownHeight_, ow, oh, videoRect_);
    if (videoRect_[2] <= 0 || videoRect_[3] <= 0) return;
    const SDL_Rect dst{videoRect_[0], videoRect_[1], videoRect_[2], videoRect_[3]};
    if (shownVideo_.empty()) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, &dst);
        return;
    }
    if (videoTexture_ == nullptr || videoTextureWidth_ != shownVideoWidth_ ||
        videoTextureHeight_ != shownVideoHeight_) {
        if (videoTexture_) SDL_DestroyTexture(videoTexture_);
        // RGB888 is B, G, R and an unused byte in memory: the pictures' layout, drawn opaque.
        videoTexture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              shownVideoWidth_, shownVideoHeight_);
        if (videoTexture_ == nullptr) return;
        videoTextureWidth_ = shownVideoWidth_;
        videoTextureHeight_ = shownVideoHeight_;
    }
    SDL_UpdateTexture(videoTexture_, nullptr, shownVideo_.data(), shownVideoWidth_ * 4);
    SDL_RenderCopy(renderer_, videoTexture_, nullptr, &dst);
}

bool SdlPresenter::IsOverVideo(int32_t x, int32_t y) {
    if (!drawnVideoShown_ || videoRect_[2] <= 0 || videoRect_[3] <= 0) return false;
    // The pointer mapping gave a point of the frame shown; back to the output's pixels.
    int ww = 0, wh = 0;
    if (window_ != nullptr) SDL_GetWindowSize(window_, &ww, &wh);
    if (shownWidth_ > 0 && shownHeight_ > 0 && ww > 0 && wh > 0 &&
        (shownWidth_ != ww || shownHeight_ != wh)) {
        int32_t fit[4];
        FitRect(shownWidth_, shownHeight_, ww, wh, fit);
        x = fit[0] + static_cast<int32_t>(int64_t{x} * fit[2] / shownWidth_);
        y = fit[1] + static_cast<int32_t>(int64_t{y} * fit[3] / shownHeight_);
    }
    return x >= videoRect_[0] && x < videoRect_[0] + videoRect_[2] && y >= videoRect_[1] &&
           y < videoRect_[1] + videoRect_[3];
}

bool SdlPresenter::ShowNewestFrame(bool redraw) {
    if (renderer_ == nullptr) return false;
    {
        std::lock_guard lock(mutex_);
        if (hasPending_) {
            shown_.swap(pending_);
            shownWidth_ = pendingWidth_;
            shownHeight_ = pendingHeight_;
            hasPending_ = false;
            redraw = true;
        }
    }
    if (TakeVideoState()) redraw = true;
    ShowCursorForVideo();
    if (!redraw || (shown_.empty() && !drawnVideoShown_)) return false;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const bool frame_drawn = !shown_.empty() && DrawFrame(ow, oh);
    if (!frame_drawn && !drawnVideoShown_) return false;
    if (drawnVideoShown_) DrawVideo(ow, oh);
    SDL_RenderPresent(renderer_);
    if (frame_drawn && frameTimes_) NoteFrameShown();
    return true;
}

bool SdlPresenter::DrawFrame(int32_t ow, int32_t oh) {
    if (texture_ == nullptr || textureWidth_ != shownWidth_ || textureHeight_ != shownHeight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        // ARGB8888 is B, G, R, A in memory on this little-endian machine: the frame's own
        // layout, so the upload is a plain copy.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, shownWidth_, shownHeight_);
        if (texture_ == nullptr) return false;
        textureWidth_ = shownWidth_;
        textureHeight_ = shownHeight_;
    }
    SDL_UpdateTexture(texture_, nullptr, shown_.data(), shownWidth_ * 4);
    int32_t fit[4];
    FitRect(shownWidth_, shownHeight_, ow, oh, fit);
    SDL_Rect dst{fit[0], fit[1], fit[2], fit[3]};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    return true;
}

// One line per frame: the wall-clock time in nanoseconds (the benchmark compares it with the
// time it started the process) and whether the frame showed a picture or one colour only.
void SdlPresenter::NoteFrameShown() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(frameTimes_, "%lld %s\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                 OneColour(shown_) ? "blank" : "picture");
    std::fflush(frameTimes_);
    if (++framesNoted_ == kFramesNoted) {
        std::fclose(frameTimes_);
        frameTimes_ = nullptr;
    }
}

void SdlPresenter::RefreshModes() {
    std::vector<ScreenMode> modes;
    ScreenMode desktop;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display < 0) display = 0;
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        auto w = static_cast<uint32_t>(m.w), h = static_cast<uint32_t>(m.h);
        auto hz = static_cast<uint32_t>(m.refresh_rate);
        bool seen = std::any_of(modes.begin(), modes.end(), [&](const ScreenMode& s) {
            return s.width == w && s.height == h && s.refreshHz == hz;
        });
        if (seen) continue;
        // The window's pixels are always 32-bit; a size is offered at 32 bits and at 24.
        modes.push_back(ScreenMode{w, h, 32, hz});
        modes.push_back(ScreenMode{w, h, 24, hz});
    }
    SDL_DisplayMode d;
    if (SDL_GetDesktopDisplayMode(display, &d) == 0) {
        desktop = ScreenMode{static_cast<uint32_t>(d.w), static_cast<uint32_t>(d.h), 32,
                             static_cast<uint32_t>(d.refresh_rate)};
    }
    std::lock_guard lock(mutex_);
    modes_ = std::move(modes);
    desktop_ = desktop;
}

std::vector<ScreenMode> SdlPresenter::ListModes() {
    std::lock_guard lock(mutex_);
    return modes_;
}

ScreenMode SdlPresenter::DesktopMode() {
    std::lock_guard lock(mutex_);
    return desktop_;
}

bool SdlPresenter::Carry(Request& r) {
    if (window_ == nullptr) return false;
    if (!r.enter) return SDL_SetWindowFullscreen(window_, 0) == 0;
    SDL_DisplayMode want{};
    want.w = static_cast<int>(r.mode.width);
    want.h = static_cast<int>(r.mode.height);
    want.refresh_rate = static_cast<int>(r.mode.refreshHz);
    SDL_DisplayMode got;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_Rect bounds{0, 0, want.w, want.h};
    SDL_GetDisplayBounds(display, &bounds);
    // The window is laid over the display before it is made full screen: without a window
    // manager nothing else would move or size it.
    auto cover = [&](int w, int h) {
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, w, h);
    };
    if (SDL_GetClosestDisplayMode(display, &want, &got) != nullptr && got.w == want.w &&
        got.h == want.h && SDL_SetWindowDisplayMode(window_, &got) == 0) {
        cover(got.w, got.h);
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0) return true;
    }
    // A display that cannot switch to the mode (a virtual display, a compositor that keeps
    // its own) is covered at its own size instead: the frames of the mode's size are scaled
    // to fit with their aspect ratio kept, as a display switched to the mode would show them.
    cover(bounds.w, bounds.h);
    return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void SdlPresenter::ServeDisplayRequests() {
    for (;;) {
        std::shared_ptr<Request> r;
        {
            std::lock_guard lock(mutex_);
            if (requests_.empty()) return;
            r = requests_.front();
            requests_.pop_front();
        }
        bool ok = Carry(*r);
        std::lock_guard lock(mutex_);
        r->ok = ok;
        r->done = true;
        requestDone_.notify_all();
    }
}

bool SdlPresenter::RunOnUiThread(const std::shared_ptr<Request>& request) {
    if (std::this_thread::get_id() == uiThread_) return Carry(*request);
    std::unique_lock lock(mutex_);
    if (shutDown_) return false;
    requests_.push_back(request);
    lock.unlock();
    Wake();
    lock.lock();
    bool finished = requestDone_.wait_for(lock, std::chrono::milliseconds(kRequestTimeoutMs),
                                          [&] { return request->done; });
    if (!finished) {
        // Not served in time: withdraw it so that the UI thread does not act on it later.
        requests_.erase(std::remove(requests_.begin(), requests_.end(), request), requests_.end());
        return false;
    }
    return request->ok;
}

bool SdlPresenter::EnterFullscreen(const ScreenMode& mode) {
    auto r = std::make_shared<Request>();
    r->enter = true;
    r->mode = mode;
    return RunOnUiThread(r);
}

void SdlPresenter::LeaveFullscreen() {
    RunOnUiThread(std::make_shared<Request>());
}

}  // namespace platform
