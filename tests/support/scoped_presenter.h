// The window the device layer hands its frames to, set for as long as the object lives and
// taken back when it goes, however the case ends: a failed assertion must not leave the cases
// after it handing frames to a window that is gone.
#pragma once

#include "platform/d3d/device_host.h"
#include "platform/window/presenter.h"

namespace testsupport {

class ScopedPresenter {
public:
    explicit ScopedPresenter(platform::Presenter* presenter) {
        platform::d3d::SetPresenter(presenter);
    }
    ~ScopedPresenter() { platform::d3d::SetPresenter(nullptr); }
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;
};

}  // namespace testsupport
