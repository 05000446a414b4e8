#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>

#include "platform/d3d/device_host.h"
#include "platform/os/notice.h"
#include "platform/text/sjis.h"
#include "platform/window/sdl_presenter.h"
#include "platform/window/window.h"
#include "platform/window/window_sdl.h"

namespace platform {
namespace {

SDL_Window* g_main_sdl_window = nullptr;
// The presenter of the main window; the UI loop serves it while the window lives.
SdlPresenter* g_main_presenter = nullptr;

class SdlHostWindow : public HostWindow {
public:
    SdlHostWindow(SDL_Window* window, SDL_Renderer* renderer)
        : window_(window), presenter_(std::make_unique<SdlPresenter>(window, renderer)) {
        g_main_sdl_window = window;
        g_main_presenter = presenter_.get();
        d3d::SetPresenter(presenter_.get());
    }
    ~SdlHostWindow() override {
        // Display-mode calls still waiting on the game thread fail at once from here on, and
        // no frame reaches a window that is going away.
        presenter_->Shutdown();
        if (d3d::CurrentPresenter() == presenter_.get()) d3d::SetPresenter(nullptr);
        if (g_main_presenter == presenter_.get()) g_main_presenter = nullptr;
        presenter_.reset();
        if (g_main_sdl_window == window_) g_main_sdl_window = nullptr;
        SDL_DestroyWindow(window_);
    }

    void SetWindowedStyle() override {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(window_, 0);
        }
        SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
        SDL_SetWindowBordered(window_, SDL_TRUE);
    }

    void SetFullScreenStyle() override {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
    }

    void SetClientRect(int x, int y, int width, int height) override {
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, x, y);
    }

    Borders GetBorders() override {
        Borders b;
        if (SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) {
            return Borders{};
        }
        return b;
    }

    void Show() override { SDL_ShowWindow(window_); }

    void Raise() override {
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
    }

    void Minimize() override { SDL_MinimizeWindow(window_); }
    void Restore() override { SDL_RestoreWindow(window_); }
    void CaptureMouse(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
    void DisableTextInput() override { SDL_StopTextInput(); }

    bool HasInputFocus() override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

private:
    SDL_Window* window_;
    std::unique_ptr<SdlPresenter> presenter_;
};

// Frames and display-mode requests from the game thread, and repaints after an expose.
void ServePresenter(const SDL_Event& event) {
    if (g_main_presenter == nullptr) return;
    if (event.type == g_main_presenter->WakeEventType()) {
        g_main_presenter->ServeDisplayRequests();
        g_main_presenter->ShowNewestFrame();
    } else if (event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        g_main_presenter->ShowNewestFrame(true);
    }
}

bool SameDriverName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (SDL_tolower(static_cast<unsigned char>(a[i])) !=
            SDL_tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool NamedIn(std::string_view name, std::string_view list) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (SameDriverName(name, list.substr(0, comma))) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// SDL's render driver of this name (any case); -1 when there is none, which leaves the
// choice to SDL.
int RenderDriverIndex(std::string_view name) {
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr &&
            SameDriverName(info.name, name)) {
            return i;
        }
    }
    return -1;
}

// SDL's software renderer, drawing the window's pixels through X itself.
SDL_Renderer* CreatePlainRenderer(SDL_Window* window) {
    // SDL would otherwise try to put the window's pixels through GL, which on a window made
    // without GL means replacing it. Normal priority: a player's own setting still holds.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, RenderDriverIndex("software"), 0);
}

struct WindowAndRenderer {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // null: the window shows nothing
};

// Whether this user can open a graphics device for GL to draw with: a node of the kernel's
// direct rendering (a render node or a card), or the device of the driver that brings its own
// kernel module. Without one, GL here is a software rasteriser, whose set-up takes longer
// than the rest of the start-up and whose code and threads stay in memory, while SDL's
// software renderer puts the same frames in the window through the window system directly.
// A look at a few device files costs next to nothing at each start; asking GL itself (its
// renderer string) would need the very context this avoids.
bool GraphicsDevicePresent() {
    if (access("/dev/nvidia0", R_OK | W_OK) == 0) return true;
    DIR* dri = opendir("/dev/dri");
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {
        const std::string_view name = entry->d_name;
        if (name.rfind("renderD", 0) != 0 && name.rfind("card", 0) != 0) continue;
        const std::string path = "/dev/dri/" + std::string(name);
        if (access(path.c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}

// The renderer of a window made for GL: the one SDL_RENDER_DRIVER names, else GL where there
// is a graphics device. Empty: SDL's software renderer, on a window made without GL.
std::string RendererForGlWindow() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked != nullptr && *asked != 0) {
        return SameDriverName(asked, "software") ? std::string() : std::string(asked);
    }
    return GraphicsDevicePresent() ? "opengl" : "";
}

// The one place that decides how frames reach the screen. The window and its renderer are
// made in the form they keep: SDL's GL renderer (and its window surface, when that goes
// through GL) replaces a window made without the GL flag by a new one, which a player sees
// flash and which leaves a tool that found the first window holding a dead one. So a window
// to be drawn through GL is made for GL, and when GL cannot be had after all (its library does
// not load, or its renderer cannot be made) it is drawn by SDL's software renderer without GL;
// a window for the software renderer is made without GL, which then is never loaded. It is
// made hidden: the start-up shows it once the engine has set it up.
WindowAndRenderer CreateWindowAndRenderer(const char* title, int x, int y, int width, int height) {
    WindowAndRenderer made;
    const std::string gl_renderer = RendererForGlWindow();
    if (!gl_renderer.empty()) {
        made.window =
            SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (made.window != nullptr) {
            made.renderer = SDL_CreateRenderer(made.window, RenderDriverIndex(gl_renderer), 0);
            if (made.renderer == nullptr) made.renderer = CreatePlainRenderer(made.window);
            return made;
        }
    }
    made.window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_HIDDEN);
    if (made.window != nullptr) made.renderer = CreatePlainRenderer(made.window);
    return made;
}

class SdlWindowSystem : public WindowSystem {
public:
    ~SdlWindowSystem() override { Stop(); }

    bool Start() override {
        if (started_) return true;
        // One close request must reach the window as a close, not also as a quit; signals
        // keep their default meaning; the engine minimises itself when it loses the focus;
        // the mouse is captured only while the left button is held.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        // The start-up box only says that no window could be made; the reason goes to
        // standard error so that whoever started the engine can act on it.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            WriteNotice(std::string("The window system could not be started: ") + SDL_GetError());
            return false;
        }
        const char* picked = SDL_GetCurrentVideoDriver();
        if (!AcceptsVideoDriver(picked, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
            WriteNotice(std::string("No display to draw on: the window system offered only '") +
                        (picked != nullptr ? picked : "") + "'.");
            QuitVideo();
            return false;
        }
        wake_type_ = SDL_RegisterEvents(1);
        started_ = true;
        return true;
    }

    void Stop() override {
        if (!started_) return;
        started_ = false;
        QuitVideo();
    }

    std::unique_ptr<HostWindow> CreateMainWindow(std::string_view title_sjis, int x, int y,
                                                 int width, int height) override {
        if (!started_) return nullptr;
        std::string title;
        if (!Cp932ToUtf8(title_sjis, &title)) title.clear();
        const WindowAndRenderer made = CreateWindowAndRenderer(title.c_str(), x, y, width, height);
        if (made.window == nullptr) {
            WriteNotice(std::string("The main window could not be made: ") + SDL_GetError());
            return nullptr;
        }
        // Hidden, it has no focus yet: the focus event comes once it is shown and raised.
        translator_.SetFocused(false);
        // A movie's video window is a child of the main window: presses on it are its own.
        translator_.SetChildWindowTest([](int x, int y) {
            return g_main_presenter != nullptr && g_main_presenter->IsOverVideo(x, y);
        });
        return std::make_unique<SdlHostWindow>(made.window, made.renderer);
    }

    void WaitMessages(std::vector<WindowMessage>* out) override {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100)) return;
        do {
            ServePresenter(event);
            if (event.type != wake_type_) {
                translator_.Translate(event, ModifiersOf(event), out);
            }
        } while (SDL_PollEvent(&event));
    }

    void Wake() override {
        if (wake_type_ == static_cast<uint32_t>(-1)) return;
        SDL_Event event = {};
        event.type = wake_type_;
        SDL_PushEvent(&event);
    }

private:
    static void QuitVideo() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Whatever SDL brought up for the window (its bus connection) goes with it once
        // nothing else of SDL is in use.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }

    bool started_ = false;
    std::atomic<uint32_t> wake_type_{static_cast<uint32_t>(-1)};
    EventTranslator translator_;
};

}  // namespace

SDL_Window* MainSdlWindow() {
    return g_main_sdl_window;
}

bool AcceptsVideoDriver(const char* picked, const char* asked_for) {
    if (picked == nullptr) return false;
    if (!SameDriverName(picked, "offscreen") && !SameDriverName(picked, "dummy")) return true;
    return asked_for != nullptr && NamedIn(picked, asked_for);
}

std::unique_ptr<WindowSystem> CreateSdlWindowSystem() {
    return std::make_unique<SdlWindowSystem>();
}

}  // namespace platform
