/*
 * Keeps each object's reference count atomically, starting at one, and a process-wide count of the
 * objects constructed and not yet destroyed.
 */
#include "platform/d3d/ref_counted.h"

namespace platform::d3d {
namespace {
std::atomic<size_t> g_liveObjects{0};
}

RefCounted::RefCounted() {
    g_liveObjects.fetch_add(1);
}
RefCounted::~RefCounted() {
    g_liveObjects.fetch_sub(1);
}

uint32_t RefCounted::AddRef() {
    return refs_.fetch_add(1) + 1;
}

uint32_t RefCounted::Release() {
    // fetch_sub returns the count before the drop, so only the call that takes it from one to zero
    // deletes.
    uint32_t left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

size_t LiveObjectCount() {
    return g_liveObjects.load();
}

}  // namespace platform::d3d
