#include "platform/text/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {

int IsDoubleByteCode(uint16_t code) {
    const unsigned low = code & 0xFFu;
    const unsigned high = code >> 8;
    if (high == 0xFF) return 1;
    if ((low >= 0x81 && low <= 0x9F) || (low >= 0xE0 && low <= 0xFF)) return 1;
    return 0;
}

bool IsSjisLeadByte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

namespace {

// Length of the character that starts at pos: 2 for a lead byte with a byte after it, else 1.
size_t CharLength(std::string_view text, size_t pos) {
    if (IsSjisLeadByte(static_cast<uint8_t>(text[pos])) && pos + 1 < text.size()) return 2;
    return 1;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Upper case of a two-byte character, as the Japanese code page folds it: full-width Latin,
// Greek and Cyrillic small letters become their capitals.
void FoldDoubleByte(uint8_t lead, uint8_t* trail) {
    const uint8_t t = *trail;
    if (lead == 0x82 && t >= 0x81 && t <= 0x9A) {
        *trail = static_cast<uint8_t>(t - 0x21);  // ａ..ｚ -> Ａ..Ｚ
    } else if (lead == 0x83 && t >= 0xBF && t <= 0xD6) {
        *trail = static_cast<uint8_t>(t - 0x20);  // α..ω -> Α..Ω
    } else if (lead == 0x84 && t >= 0x70 && t <= 0x7E) {
        *trail = static_cast<uint8_t>(t - 0x30);  // а..н -> А..Н (0x7F is no trail byte)
    } else if (lead == 0x84 && t >= 0x80 && t <= 0x91) {
        *trail = static_cast<uint8_t>(t - 0x31);  // о..я -> О..Я
    }
}

}  // namespace

size_t FindLastSeparator(std::string_view path) {
    size_t last = std::string_view::npos;
    for (size_t pos = 0; pos < path.size(); pos += CharLength(path, pos)) {
        if (IsSeparator(path[pos])) last = pos;
    }
    return last;
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    parts.reserve(8);
    size_t start = 0;
    size_t pos = 0;
    while (pos < path.size()) {
        if (IsSeparator(path[pos])) {
            if (pos > start) parts.push_back(path.substr(start, pos - start));
            start = ++pos;
        } else {
            pos += CharLength(path, pos);
        }
    }
    if (pos > start) parts.push_back(path.substr(start));
    return parts;
}

void FoldNameInPlace(char* name, size_t size) {
    const std::string_view text(name, size);
    for (size_t pos = 0; pos < size;) {
        const size_t length = CharLength(text, pos);
        if (length == 2) {
            uint8_t trail = static_cast<uint8_t>(name[pos + 1]);
            FoldDoubleByte(static_cast<uint8_t>(name[pos]), &trail);
            name[pos + 1] = static_cast<char>(trail);
        } else if (name[pos] >= 'a' && name[pos] <= 'z') {
            name[pos] = static_cast<char>(name[pos] - 'a' + 'A');
        }
        pos += length;
    }
}

std::string FoldName(std::string_view name) {
    std::string folded(name);
    FoldNameInPlace(folded.data(), folded.size());
    return folded;
}

bool NamesEqualFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldName(a) == FoldName(b);
}

int CompareNamesFolded(std::string_view a, std::string_view b) {
    // std::string compares char_traits<char>, which orders bytes as unsigned.
    const int order = FoldName(a).compare(FoldName(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

namespace {

// One conversion descriptor per thread and direction: a descriptor carries shift state, so it
// cannot be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Convert(std::string_view in, std::string* out) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        out->assign(in.size() * 4 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        char* dst = out->data();
        size_t dst_left = out->size();
        while (src_left > 0) {
            if (iconv(handle_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) {
                if (errno != E2BIG) return false;
                const size_t used = static_cast<size_t>(dst - out->data());
                out->resize(out->size() * 2);
                dst = out->data() + used;
                dst_left = out->size() - used;
            }
        }
        out->resize(static_cast<size_t>(dst - out->data()));
        return true;
    }

private:
    iconv_t handle_;
};

Converter& Cp932Decoder() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& Cp932Encoder() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

}  // namespace

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    }
    return true;
}

// Whether the code page maps every byte below 0x80 to the same character, as the system's
// CP932 tables do (some Shift-JIS tables put the yen sign at 0x5C); checked once, through the
// same conversion, so that the shortcut below can never answer otherwise than iconv.
bool AsciiConvertsToItself() {
    static const bool same = [] {
        std::string all(0x80, '\0');
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i);
        std::string converted;
        return Cp932Decoder().Convert(all, &converted) && converted == all;
    }();
    return same;
}

}  // namespace

bool Cp932ToUtf8(std::string_view cp932, std::string* utf8) {
    // Paths and names are mostly plain ASCII; they convert to themselves.
    if (IsAscii(cp932) && AsciiConvertsToItself()) {
        utf8->assign(cp932);
        return true;
    }
    return Cp932Decoder().Convert(cp932, utf8);
}

std::string Cp932ToUtf8SkipUnmapped(std::string_view cp932) {
    std::string utf8, one;
    for (size_t pos = 0; pos < cp932.size();) {
        // A code whose second byte is 0xFF is an inline special glyph: two bytes, no character.
        size_t length = CharLength(cp932, pos);
        if (pos + 1 < cp932.size() && static_cast<uint8_t>(cp932[pos + 1]) == 0xFF) length = 2;
        if (Cp932ToUtf8(cp932.substr(pos, length), &one)) utf8 += one;
        pos += length;
    }
    return utf8;
}

bool Utf8ToCp932(std::string_view utf8, std::string* cp932) {
    if (!Cp932Encoder().Convert(utf8, cp932)) return false;
    // The code page maps some characters that it cannot hold to look-alikes (the yen sign to
    // 0x5C, the overline to 0x7E); such a text does not convert, or a yen sign in a host name
    // would become a path separator inside the engine.
    std::string back;
    return Cp932Decoder().Convert(*cp932, &back) && back == utf8;
}

}  // namespace platform
