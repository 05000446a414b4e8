// The system font provider: FreeType draws, fontconfig finds the font files.
//
// The four Japanese face names the engine asks for are not installed on Linux; the IPA fonts
// (packages fonts-ipafont-gothic and fonts-ipafont-mincho, installed by scripts/setup.sh) stand
// in for them, with metric-compatible families after them. fontconfig does not alias those
// names by itself, so the map is ours. Any other face name is looked up as a family of its own
// and falls back to the gothic list.
//
// Size rule: the pixel height asked for (the character cell) is used as the em size, and the
// ascent is the face's ascender scaled to it. The stand-in fonts' own cell metrics would make
// their glyphs about 7 % smaller than the faces they replace; the em rule keeps the glyphs the
// size the text boxes' cells were laid out for.
//
// Gray images: outlines (never embedded bitmaps), light hinting, 256-level coverage turned
// into the 65 levels the engine reads. Bold is an outline widened by 1/32 of the em, italic an
// outline sheared by 0.2.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/font/cp932_table.h"
#include "platform/font/font.h"
#include "platform/os/notice.h"
#include "platform/text/sjis.h"

namespace platform {

namespace {

// Face names in UTF-8 and the families that stand in for them, best first.
struct FaceStandIn {
    const char* face_name;
    std::vector<const char*> families;
};

const std::vector<FaceStandIn>& StandIns() {
    static const std::vector<FaceStandIn> stand_ins = {
        {"ＭＳ ゴシック", {"IPAGothic", "TakaoGothic", "VL Gothic", "Noto Sans CJK JP"}},
        {"ＭＳ Ｐゴシック", {"IPAPGothic", "TakaoPGothic", "VL PGothic", "Noto Sans CJK JP"}},
        {"ＭＳ 明朝", {"IPAMincho", "TakaoMincho", "Noto Serif CJK JP"}},
        {"ＭＳ Ｐ明朝", {"IPAPMincho", "TakaoPMincho", "Noto Serif CJK JP"}},
    };
    return stand_ins;
}

// The families to try for a face name: its stand-ins, or the name itself and then the gothic
// stand-ins.
std::vector<std::string> FamiliesFor(const char* face_name_cp932) {
    std::string cp932(face_name_cp932, strnlen(face_name_cp932, sizeof(LogFont::lfFaceName)));
    std::string utf8;
    if (!Cp932ToUtf8(cp932, &utf8)) utf8.clear();
    std::vector<std::string> families;
    for (const FaceStandIn& stand_in : StandIns()) {
        if (utf8 == stand_in.face_name) {
            families.assign(stand_in.families.begin(), stand_in.families.end());
            return families;
        }
    }
    if (!utf8.empty()) families.push_back(utf8);
    for (const char* family : StandIns().front().families) families.push_back(family);
    return families;
}

struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
};

bool SameFamily(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The file fontconfig gives for a family: exact when one of the match's family names is the
// one asked for, else the nearest font. config null: the current configuration.
std::optional<FontFile> MatchFamily(FcConfig* config, const std::string& family, bool* exact) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return std::nullopt;
    std::optional<FontFile> file;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        file = FontFile{};
        file->path = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &file->index);
        *exact = false;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            const char* text = reinterpret_cast<const char*>(name);
            if (i == 0) file->family = text;
            if (SameFamily(family, text)) {
                *exact = true;
                file->family = family;
            }
        }
    }
    FcPatternDestroy(match);
    return file;
}

class FreeTypeProvider;

// An opened font file, shared by every size and style made from it.
struct SharedFace {
    FT_Face face = nullptr;
    ~SharedFace() {
        if (face) FT_Done_Face(face);
    }
};

class FreeTypeFace : public FontFace {
public:
    FreeTypeFace(std::mutex* mutex, std::shared_ptr<SharedFace> shared, std::string family,
                 uint32_t ppem, bool bold, bool italic)
        : mutex_(mutex),
          shared_(std::move(shared)),
          family_(std::move(family)),
          ppem_(ppem),
          bold_(bold),
          italic_(italic) {}

    TextMetrics Metrics() override {
        std::lock_guard<std::mutex> lock(*mutex_);
        FT_Face face = shared_->face;
        TextMetrics metrics;
        metrics.tmHeight = static_cast<int32_t>(ppem_);
        const int64_t units = face->units_per_EM ? face->units_per_EM : 1;
        metrics.tmAscent =
            static_cast<int32_t>((int64_t(ppem_) * face->ascender + units / 2) / units);
        metrics.tmAscent = std::clamp<int32_t>(metrics.tmAscent, 0, metrics.tmHeight);
        metrics.tmDescent = metrics.tmHeight - metrics.tmAscent;
        return metrics;
    }

    uint32_t GrayGlyph(uint32_t character, GlyphMetrics* metrics, uint8_t* buffer,
                       uint32_t buffer_size) override {
        const char32_t unicode = UnicodeOfCp932(character);
        if (unicode == 0) return 0;
        std::lock_guard<std::mutex> lock(*mutex_);
        FT_Face face = shared_->face;
        const FT_UInt index = FT_Get_Char_Index(face, unicode);
        if (index == 0) return 0;
        if (FT_Set_Pixel_Sizes(face, 0, ppem_) != 0) return 0;
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return 0;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (bold_) {
                const FT_Pos strength = std::max<FT_Pos>(32, FT_Pos(ppem_) * 64 / 32);
                FT_Outline_EmboldenXY(&slot->outline, strength, 0);
            }
            if (italic_) {
                FT_Matrix shear = {0x10000, 0x3333, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return 0;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            return 0;
        }
        metrics->gmBlackBoxX = bitmap.width;
        metrics->gmBlackBoxY = bitmap.rows;
        metrics->gmptGlyphOriginX = slot->bitmap_left;
        metrics->gmptGlyphOriginY = slot->bitmap_top;
        const uint32_t row_bytes = GrayRowBytes(bitmap.width);
        const uint32_t needed = row_bytes * bitmap.rows;
        if (buffer == nullptr || buffer_size < needed) return needed;
        const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            const uint8_t* src = bitmap.buffer + int64_t(row) * bitmap.pitch;
            uint8_t* dst = buffer + size_t(row) * row_bytes;
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                dst[col] = static_cast<uint8_t>((src[col] * 64 + levels / 2) / levels);
            }
            std::memset(dst + bitmap.width, 0, row_bytes - bitmap.width);
        }
        return needed;
    }

    std::string FamilyName() override { return family_; }

private:
    std::mutex* mutex_;
    std::shared_ptr<SharedFace> shared_;
    std::string family_;
    uint32_t ppem_;
    bool bold_;
    bool italic_;
};

// The em size in pixels for a description's height; very large sizes are drawn at 512.
uint32_t PixelsPerEm(int32_t height) {
    int64_t pixels = height < 0 ? -int64_t(height) : int64_t(height);
    if (pixels == 0) pixels = 16;
    return static_cast<uint32_t>(std::min<int64_t>(pixels, 512));
}

// A character every Japanese font has: a face without it draws the game's text blank.
constexpr char32_t kJapaneseProbe = U'\u3042';  // あ

class FreeTypeProvider : public FontProvider {
public:
    // config_file empty: the system's fontconfig configuration.
    explicit FreeTypeProvider(std::string config_file = "")
        : config_file_(std::move(config_file)) {}
    ~FreeTypeProvider() override {
        faces_.clear();
        if (library_) FT_Done_FreeType(library_);
        if (config_) FcConfigDestroy(config_);
    }

    std::shared_ptr<FontFace> OpenFace(const LogFont& font) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Start()) return nullptr;
        const std::vector<std::string> families = FamiliesFor(font.lfFaceName);
        bool exact = false;
        const std::optional<FontFile> file = FindFile(families, &exact);
        std::shared_ptr<SharedFace> shared = file ? OpenFile(*file) : nullptr;
        // A stand-in found by its name is a Japanese font; a nearest match may not be one.
        if (!exact && (!shared || FT_Get_Char_Index(shared->face, kJapaneseProbe) == 0)) {
            NoteNoJapaneseFont(font.lfFaceName, families);
        }
        if (!shared) return nullptr;
        return std::make_shared<FreeTypeFace>(&mutex_, shared, file->family,
                                              PixelsPerEm(font.lfHeight), font.lfWeight >= 600,
                                              font.lfItalic != 0);
    }

private:
    bool Start() {
        if (library_) return true;
        if (started_) return false;
        started_ = true;
        if (!FcInit()) return false;
        if (!config_file_.empty()) {
            config_ = FcConfigCreate();
            if (!config_ ||
                !FcConfigParseAndLoad(
                    config_, reinterpret_cast<const FcChar8*>(config_file_.c_str()), FcTrue) ||
                !FcConfigBuildFonts(config_)) {
                return false;
            }
        }
        return FT_Init_FreeType(&library_) == 0;
    }

    // The file of the first family found by its name, else the nearest font to the first
    // family (*exact false).
    std::optional<FontFile> FindFile(const std::vector<std::string>& families, bool* exact) {
        std::optional<FontFile> nearest;
        for (const std::string& family : families) {
            auto cached = found_.find(family);
            if (cached == found_.end()) {
                bool found_exact = false;
                std::optional<FontFile> file = MatchFamily(config_, family, &found_exact);
                if (!found_exact && file && !nearest) nearest = file;
                cached = found_.emplace(family, found_exact ? file : std::nullopt).first;
            }
            if (cached->second) {
                *exact = true;
                return cached->second;
            }
        }
        *exact = false;
        return nearest;
    }

    // Without a Japanese font the choices and messages are blank and nothing else would say
    // why: once per run, one line names the face asked for and the families looked for.
    void NoteNoJapaneseFont(const char* face_name_cp932, const std::vector<std::string>& families) {
        if (noted_no_japanese_font_) return;
        noted_no_japanese_font_ = true;
        std::string face;
        const std::string cp932(face_name_cp932,
                                strnlen(face_name_cp932, sizeof(LogFont::lfFaceName)));
        if (!Cp932ToUtf8(cp932, &face)) face.assign(1, '?');
        std::string looked_for;
        for (const std::string& family : families) {
            looked_for += (looked_for.empty() ? "" : ", ") + family;
        }
        WriteNotice("movra: no font with Japanese characters was found for the face \"" + face +
                    "\" (looked for " + looked_for +
                    "), so the game's text cannot be drawn; install the IPA fonts "
                    "(fonts-ipafont-gothic, fonts-ipafont-mincho)");
    }

    std::shared_ptr<SharedFace> OpenFile(const FontFile& file) {
        const std::string key = file.path + "#" + std::to_string(file.index);
        auto open = faces_.find(key);
        if (open != faces_.end()) return open->second;
        auto shared = std::make_shared<SharedFace>();
        if (FT_New_Face(library_, file.path.c_str(), file.index, &shared->face) != 0) {
            shared->face = nullptr;
            return nullptr;
        }
        faces_[key] = shared;
        return shared;
    }

    std::string config_file_;
    FcConfig* config_ = nullptr;  // null: the current configuration
    bool noted_no_japanese_font_ = false;
    std::mutex mutex_;
    bool started_ = false;
    FT_Library library_ = nullptr;
    std::map<std::string, std::optional<FontFile>> found_;
    std::map<std::string, std::shared_ptr<SharedFace>> faces_;
};

}  // namespace

FontProvider& SystemFontProvider() {
    // Made once and kept for the life of the process: fonts made from it may outlive any owner.
    static FreeTypeProvider* provider = new FreeTypeProvider;
    return *provider;
}

std::unique_ptr<FontProvider> CreateFontConfigProvider(const std::string& config_file) {
    return std::make_unique<FreeTypeProvider>(config_file);
}

}  // namespace platform
