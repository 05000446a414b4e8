/*
 * Keeps one process-wide registry, guarded by one mutex, that maps font handles to the faces their
 * provider opened and counts live contexts. A context holds its own shared pointer to its face, so
 * deleting a handle drops only the registry's reference and the context keeps drawing. Every call
 * holds the registry mutex for its whole length, provider and face calls included, so a face's
 * methods always run under it. A context's default face is opened lazily, from whichever provider
 * is installed when it is first needed.
 */
#include "platform/font/font.h"

#include <map>
#include <mutex>

namespace platform {

struct FontDC {
    std::shared_ptr<FontFace> face;  // the selected font's face; null until one is needed
    FontHandle selected = 0;         // 0: the default font
};

namespace {

// The default font of a fresh context: a 16-pixel cell of the provider's default face.
LogFont DefaultLogFont() {
    LogFont font;
    font.lfHeight = 16;
    font.lfCharSet = kShiftJisCharSet;
    return font;
}

// The process-wide state behind every call; each member is read and written only under mutex.
struct FontRegistry {
    std::mutex mutex;
    FontProvider* provider = nullptr;  // null: the system provider
    FontHandle next_handle = 1;
    std::map<FontHandle, std::shared_ptr<FontFace>> fonts;
    uint32_t live_dcs = 0;

    FontProvider& Provider() { return provider ? *provider : SystemFontProvider(); }
};

FontRegistry& Registry() {
    // Made with new and never deleted, so calls made during static destruction still find it.
    static FontRegistry* registry = new FontRegistry;
    return *registry;
}

// The face a context draws with; the default face is opened on first use.
std::shared_ptr<FontFace> FaceOf(FontRegistry& registry, FontDC* dc) {
    // The provider in use at first need, not at the context's creation, opens it; a null result
    // leaves face null and is retried on the next call.
    if (!dc->face) dc->face = registry.Provider().OpenFace(DefaultLogFont());
    return dc->face;
}

}  // namespace

void SetFontProvider(FontProvider* provider) {
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.provider = provider;
}

FontHandle CreateFontIndirect(const LogFont& font) {
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::shared_ptr<FontFace> face = registry.Provider().OpenFace(font);
    if (!face) return 0;
    FontHandle handle = registry.next_handle++;
    // Skips 0 on wrapping, since 0 means no font: after 0xFFFFFFFF is handed out the next handle
    // is 1.
    if (registry.next_handle == 0) registry.next_handle = 1;
    registry.fonts[handle] = std::move(face);
    return handle;
}

bool DeleteFont(FontHandle font) {
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Only the registry's reference goes; a context that selected the font still holds the face.
    return registry.fonts.erase(font) != 0;
}

FontDC* CreateMemoryDC() {
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ++registry.live_dcs;
    return new FontDC;
}

void DeleteMemoryDC(FontDC* dc) {
    if (dc == nullptr) return;
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The count rises in CreateMemoryDC and falls here only, so LiveFontDCCount shows contexts not
    // yet deleted.
    --registry.live_dcs;
    delete dc;
}

FontHandle SelectFont(FontDC* dc, FontHandle font) {
    if (dc == nullptr) return 0;
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.fonts.find(font);
    if (found == registry.fonts.end()) return 0;
    FontHandle previous = dc->selected;
    // A handle deleted since it was selected is reported as 0, the same as the default font.
    if (previous != 0 && registry.fonts.count(previous) == 0) previous = 0;
    // The context now shares the face, which keeps it alive even after DeleteFont.
    dc->face = found->second;
    dc->selected = font;
    return previous;
}

bool GetTextMetrics(FontDC* dc, TextMetrics* metrics) {
    if (dc == nullptr || metrics == nullptr) return false;
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::shared_ptr<FontFace> face = FaceOf(registry, dc);
    if (!face) return false;
    *metrics = face->Metrics();
    return true;
}

int32_t GetGlyphGray8(FontDC* dc, uint32_t character, GlyphMetrics* metrics, uint32_t buffer_size,
                      uint8_t* buffer) {
    if (dc == nullptr) return -1;
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::shared_ptr<FontFace> face = FaceOf(registry, dc);
    if (!face) return 0;
    GlyphMetrics local;
    // A local stands in for metrics so callers that need only the size may pass null.
    GlyphMetrics* out = metrics ? metrics : &local;
    // The first call only measures: it fills metrics and gives the size without writing any image.
    const uint32_t needed = face->GrayGlyph(character, out, nullptr, 0);
    if (needed == 0 || buffer == nullptr || buffer_size == 0) return static_cast<int32_t>(needed);
    // A buffer too small is refused before any image is drawn, so nothing is written into it.
    if (buffer_size < needed) return -1;
    return static_cast<int32_t>(face->GrayGlyph(character, out, buffer, buffer_size));
}

std::string GetFontFamily(FontDC* dc) {
    if (dc == nullptr) return "";
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::shared_ptr<FontFace> face = FaceOf(registry, dc);
    return face ? face->FamilyName() : "";
}

uint32_t LiveFontCount() {
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return static_cast<uint32_t>(registry.fonts.size());
}

uint32_t LiveFontDCCount() {
    FontRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.live_dcs;
}

}  // namespace platform
