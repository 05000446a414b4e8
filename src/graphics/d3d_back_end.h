// The Direct3D renderer as the graphics start-up and dispatch see it. The renderer itself is
// built on the Direct3D-style device of the platform layer and installs itself here; until
// then the stand-in below reports that the device cannot be set up, so that start-up falls
// back to the software renderer, and every other call does nothing.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"
#include "graphics/graphic_object.h"

namespace engine {

// Results of the device set-up.
constexpr uint32_t kD3DReady = 0;
constexpr uint32_t kD3DColoursWrong = 1;  // the start-up colour test failed
constexpr uint32_t kD3DFailed = 2;

class Direct3DBackEnd {
public:
    virtual ~Direct3DBackEnd() = default;

    virtual uint32_t InitD3D(bool /*full_screen*/) { return kD3DFailed; }
    virtual void ReleaseD3D() {}
    virtual void InitTLVertices() {}

    virtual void ReleaseResources(uint32_t /*flag*/) {}
    virtual void ReleaseResourcesKeepDD() {}
    virtual uint32_t RestoreResources() { return 0; }
    virtual uint32_t RecreateDirectDraw() { return 0; }
    virtual void ToggleFullscreen() {}
    virtual uint32_t IsLost() { return 0; }

    virtual void RenderFrame(bool /*update*/, bool /*live_list*/, bool /*scaled_copy*/) {}
    // The drawing of the back buffer that holds a whole frame of the live list, 0 for none.
    virtual uint32_t HeldFrameVersion() { return 0; }
    virtual void DrawPriorityRange(int32_t /*from*/, int32_t /*to*/) {}
    virtual void Present(bool /*full_screen*/) {}
    virtual bool PresentRect(const RECT& /*rect*/) { return false; }
    virtual uint32_t SaveThumbnail(const char* /*file_name*/) { return 0; }
    virtual void GetScreenRect(RECT* /*out*/) {}
    // The size of the frames presented; left as it is in a window.
    virtual void GetFrameSize(int32_t* /*width*/, int32_t* /*height*/) {}
    // Copies 800 x 600 pixels of the back buffer as the last drawing left it; false when it
    // cannot be read.
    virtual bool ReadBackFrame(uint32_t* /*pixels*/) { return false; }
    virtual void DisplaceObjectMesh(GraphicObject* /*object*/, const int32_t* /*d*/) {}

    virtual uint32_t StartTransition(uint32_t /*type*/, uint32_t /*duration*/) { return 0; }
    virtual uint32_t StartFadeFromColor(uint32_t, uint32_t, uint32_t) { return 0; }
    virtual uint32_t StartFadeToColor(uint32_t, uint32_t, uint32_t) { return 0; }
    virtual uint32_t StartRuleTransition(const char*, uint32_t) { return 0; }
    virtual uint32_t StepTransition(uint32_t /*start*/, uint32_t /*now*/) { return 1; }
    virtual void EndTransition() {}
};

// The back end in use; null puts the stand-in back.
void SetDirect3DBackEnd(Direct3DBackEnd* back_end);
Direct3DBackEnd& Direct3D();

}  // namespace engine
