// The DirectDraw-like object (display, cooperative level, display modes, surfaces, clippers)
// and the Direct3D-like object it hands out (z-buffer formats, device creation).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/d3d/ref_counted.h"
#include "platform/d3d/surface.h"
#include "platform/d3d/types.h"

namespace platform::d3d {

class Device;
class Direct3D;

// What a DirectDraw object and all it made share. When the DirectDraw object goes, `alive`
// turns false and its surfaces are lost for good.
struct DisplayContext {
    bool alive = true;
    DisplayCoop coop = DisplayCoop::Normal;
    bool modeSet = false;
    DisplayModeInfo mode;
    bool hasPrimary = false;
};

class DirectDraw : public RefCounted {
public:
    static Result Create(DirectDraw** out);

    Result SetCooperativeLevel(DisplayCoop coop);
    // Calls visit for each listed mode until it returns false.
    Result EnumDisplayModes(const std::function<bool(const DisplayModeInfo&)>& visit);
    // Needs the exclusive full-screen level. A change of mode loses video-memory surfaces.
    Result SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    Result RestoreDisplayMode();
    Result WaitForVerticalBlank();

    Result CreateSurface(const SurfaceDesc& desc, Surface** out);
    Result CreateClipper(Clipper** out);
    Result GetDirect3D(Direct3D** out);

    // The size of a primary created now.
    void PrimarySize(uint32_t* width, uint32_t* height) const;

private:
    DirectDraw();
    ~DirectDraw() override;
    void LoseVideoSurfaces();

    std::shared_ptr<DisplayContext> display_;
};

class Direct3D : public RefCounted {
public:
    // Calls visit for each z-buffer format of the device type until it returns false.
    Result EnumZBufferFormats(DeviceType type,
                              const std::function<bool(const PixelFormat&)>& visit);
    // A device of the type that renders into target (a 32-bit 3D-capable surface).
    Result CreateDevice(DeviceType type, Surface* target, Device** out);

private:
    friend class DirectDraw;
    explicit Direct3D(std::shared_ptr<DisplayContext> display);
    std::shared_ptr<DisplayContext> display_;
};

}  // namespace platform::d3d
