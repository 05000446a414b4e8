// The game thread's movie services: the movie player, owned by the main window, its video
// window laid over the 800 x 600 picture's rectangle of the frames.
#include "common/main_window_link.h"
#include "graphics/graphics_system.h"
#include "platform/d3d/device_host.h"
#include "script/engine_services.h"
#include "sound/movie_player.h"
#include "sound/sound_calls.h"

namespace engine {
namespace {

platform::VideoPlacement PicturePlacement() {
    RECT rect{0, 0, kClientWidth, kClientHeight};
    GetScreenRect(&rect);
    platform::VideoPlacement placement;
    placement.x = rect.left;
    placement.y = rect.top;
    placement.width = rect.right - rect.left;
    placement.height = rect.bottom - rect.top;
    GetScreenFrameSize(&placement.frame_width, &placement.frame_height);
    // In full screen the pointer does not show over the movie.
    placement.hide_cursor = (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0;
    return placement;
}

}  // namespace

void EngineServices::SetMovieOwner() {
    MovieOwner owner;
    owner.window = platform::d3d::CurrentPresenter();
    owner.placement = PicturePlacement;
    // The window hands the notification on to the game thread as GM_MOVIE_EVENT.
    owner.notify = [] { PostMainWindowMessage(UM_MOVIE_NOTIFY, 0, 0); };
    ::engine::SetMovieOwner(std::move(owner));
}

bool EngineServices::PlayMovie(const char* path, double start) {
    return ::engine::PlayMovie(path, start);
}

void EngineServices::StopMovie() {
    ::engine::StopMovie();
}

bool EngineServices::PollMovieEvent() {
    return ::engine::PollMovieEvent();
}

void EngineServices::SuspendMovie(bool suspend) {
    ::engine::SuspendMovie(suspend);
}

void EngineServices::StopBGMForMovie() {
    ::engine::StopBGMForMovie();
}

}  // namespace engine
