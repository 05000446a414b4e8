// Intrusive reference counts for the device's objects, and a count of the live ones so that
// tests can check that every failure path releases what it made.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform::d3d {

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    uint32_t AddRef();
    // Drops one reference; the object is destroyed when none is left. Returns the count left.
    uint32_t Release();

protected:
    RefCounted();
    virtual ~RefCounted();

private:
    std::atomic<uint32_t> refs_{1};
};

// Objects created and not yet destroyed, over the whole process.
size_t LiveObjectCount();

// A holding reference for the layer's own use (a device's render target, a bound texture).
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { *this = Ref(); }

private:
    T* p_ = nullptr;
};

}  // namespace platform::d3d
