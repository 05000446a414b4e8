/*
 * Implements the routines the definition readers chain together. Scanners move a pointer through
 * the caller's buffer and return the new position. CopyToken and the number parsers read the value
 * found there, and the two tables map keyword text to DefKeyword indices and value names to
 * numbers. ParseIntValue and ParseFloatValue pick a number form from the first byte and fall back
 * to the named values. FindSection returns one named body as it stands, while NextSection walks
 * the headers in order and strips comments; ParseArchiveList is built on ParseKeywordLines.
 */
#include "gamefiles/def_parser.h"

#include <cstring>

#include "platform/text/sjis.h"

namespace engine {

// Index 0, REM, is never matched because GetKeywordIndex starts at 1; among the rest, table order
// decides which prefix wins.
const char* const g_apszDefKeywords[kDefKeywordCount + 1] = {
    "REM",           "label",   "type",         "src",      "anime",         "xpos",
    "ypos",          "xcenter", "ycenter",      "scale",    "rotate",        "name",
    "layer",         "xsize",   "ysize",        "alpha",    "show",          "xdegree",
    "ydegree",       "zdegree", "filepos",      "color",    "child",         "thumb",
    "comb",          "vertex",  "chain",        "rgbcolor", "polygonmask",   "blend",
    "mapmode",       "clip",    "functionpass", "funcpass", "raster",        "lcount",
    "start",         "loop",    "end",          "is_ogg",   "ogg_intro_src", "ogg_loop_src",
    "ogg_outro_src", "file",    nullptr};

// Searched in order and the first match wins; names may share a value, as character and charactor
// both give 4, and l_multi, invert and true all give 1.
const NamedValue g_aNamedValues[] = {
    {1, "background"},    {2, "bgfilter"},      {3, "bgcolor"},       {4, "character"},
    {4, "charactor"},     {5, "normal"},        {6, "filter"},        {7, "color"},
    {8, "forward"},       {9, "forwardfilter"}, {10, "forwardcolor"}, {11, "backwindow"},
    {12, "backncwindow"}, {13, "window"},       {14, "ncwindow"},     {20, "button"},
    {22, "button2"},      {19, "clickmark"},    {23, "selectwindow"}, {24, "allfilter"},
    {25, "allcolor"},     {0, "l_none"},        {1, "l_multi"},       {2, "l_screen"},
    {3, "l_dodge"},       {4, "l_invert"},      {5, "l_add"},         {6, "l_sub"},
    {7, "l_trueadd"},     {11, "p_none"},       {12, "p_multi"},      {13, "p_screen"},
    {14, "p_dodge"},      {15, "p_invert"},     {16, "p_add"},        {17, "p_sub"},
    {18, "p_trueadd"},    {0, "b_none"},        {0, "b_normal"},      {1, "b_multi"},
    {2, "b_screen"},      {3, "b_dodge"},       {4, "b_invert"},      {5, "b_add"},
    {6, "b_sub"},         {7, "b_trueadd"},     {8, "b_back"},        {0, "c_normal"},
    {1, "c_mono"},        {2, "c_sepia"},       {1, "invert"},        {1, "true"},
    {0, "false"},         {1, "xchain"},        {2, "ychain"},        {3, "xychain"},
    {0, nullptr}};

namespace {

bool IsLineEnd(char c) {
    return c == '\0' || c == '\n' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// True when the byte at p starts a two-byte character whose trail byte is inside the text.
// A lead byte right before the terminating NUL is taken as a single byte, so no scanner ever
// steps over the end of the text.
bool StartsPair(const char* p) {
    uint16_t code = uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
    return p[1] != '\0' && platform::IsDoubleByteCode(code) != 0;
}

bool HexPrefix(const char* p) {
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

// Reads a section header name from the byte after '['; returns the position after its ']' or
// nullptr when the text ends inside the header. Names longer than name_size - 1 are cut and
// the rest of the header is passed over.
const char* ReadHeaderName(const char* p, char* name, size_t name_size) {
    size_t used = 0;
    bool full = false;
    while (*p != '\0' && *p != ']') {
        size_t width = StartsPair(p) ? 2 : 1;
        // Once a character does not fit, full stays set, so a two-byte character is never split
        // and nothing after it is kept: with name_size 128 and 126 bytes used, a pair would need
        // 128 > 127 bytes, so the name ends at 126.
        if (used + width > name_size - 1) full = true;
        if (!full) {
            std::memcpy(name + used, p, width);
            used += width;
        }
        p += width;
    }
    name[used] = '\0';
    if (*p != ']') return nullptr;
    return p + 1;
}

}  // namespace

bool IsDefBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsWordDelimiter(char c) {
    return c == '\0' || IsDefBlank(c) || c == ',' || c == '=';
}

// Blanks include CR and LF, so this also crosses line ends.
const char* SkipBlanks(const char* p) {
    if (p == nullptr) return nullptr;
    while (IsDefBlank(*p)) ++p;
    return p;
}

// Returns the NUL, LF or CR itself, never a position past it.
const char* FindLineEnd(const char* p) {
    if (p == nullptr) return nullptr;
    while (!IsLineEnd(*p)) ++p;
    return p;
}

const char* FindEqualsOnLine(const char* p) {
    if (p == nullptr) return nullptr;
    for (; !IsLineEnd(*p); ++p) {
        if (*p == '=') return p;
    }
    return nullptr;
}

// Never null for a real input: the result is either c or the line end, so callers test the byte
// found there.
const char* FindCharOnLine(const char* p, char c) {
    if (p == nullptr) return nullptr;
    while (*p != c && !IsLineEnd(*p)) ++p;
    return p;
}

const char* FindTokenEnd(const char* p) {
    if (p == nullptr) return nullptr;
    while (*p != '\0' && !IsDefBlank(*p)) ++p;
    return p;
}

const char* FindTokenEndComma(const char* p) {
    if (p == nullptr) return nullptr;
    while (*p != '\0' && *p != ',' && !IsDefBlank(*p)) ++p;
    return p;
}

// Null when the text ends on the current line; otherwise the whole run of CR and LF bytes is
// skipped, so the empty lines in "\r\n\r\n" are passed over at once.
const char* FindNextLine(const char* p) {
    if (p == nullptr) return nullptr;
    while (*p != '\n' && *p != '\r') {
        if (*p == '\0') return nullptr;
        ++p;
    }
    while (*p == '\n' || *p == '\r') ++p;
    return p;
}

int CopyToken(char* dst, size_t dst_size, const char* src) {
    if (dst == nullptr || src == nullptr || dst_size == 0) return 0;
    src = SkipBlanks(src);
    bool quoted = false;
    size_t used = 0;
    // With the text "a b" in quotes, the first quote opens, a is copied, and the blank ends the
    // loop while the quote is still open, so 0 comes back.
    for (; !IsWordDelimiter(*src); ++src) {
        if (*src == '"') {
            quoted = !quoted;
            continue;
        }
        // Bytes past the buffer are still scanned, so the quote check covers the whole word.
        if (used < dst_size - 1) dst[used++] = *src;
    }
    return quoted ? 0 : 1;
}

int GetKeywordIndex(const char* token) {
    if (token == nullptr) return 0;
    for (int i = 1; i < kDefKeywordCount; ++i) {
        const char* keyword = g_apszDefKeywords[i];
        size_t n = std::strlen(keyword);
        // Tests whether the keyword is a prefix of the token: "xposition" gives xpos (5),
        // "filepos" matches filepos (20) before file (43) is tried, and "file" alone reaches 43.
        if (std::strncmp(keyword, token, n) == 0) return i;
    }
    return 0;
}

int ParseUnsignedInt(const char* p, uint32_t* out) {
    if (p == nullptr || out == nullptr) return 0;
    p = SkipBlanks(p);
    uint32_t value = 0;
    // Three forms: 0x or 0X hex, a leading b binary, else decimal; the digits pile up with
    // unsigned wrap-around past 2^32 - 1.
    if (HexPrefix(p)) {
        for (p += 2; HexDigit(*p) >= 0; ++p) value = value * 16 + uint32_t(HexDigit(*p));
    } else if (*p != 'b') {
        for (; IsDigit(*p); ++p) value = value * 10 + uint32_t(*p - '0');
    } else {
        for (++p; *p == '0' || *p == '1'; ++p) value = value * 2 + uint32_t(*p - '0');
        // Only the binary form checks what follows its digits, so "b102" fails while "12x" reads
        // as 12.
        if (*p != '\0' && !IsDefBlank(*p)) return 0;
    }
    *out = value;
    return 1;
}

// Numbers may have blanks before them and between a minus sign and their digits.
static const char* SkipBlanksAndSign(const char* p, bool* negative) {
    p = SkipBlanks(p);
    *negative = *p == '-';
    return *negative ? SkipBlanks(p + 1) : p;
}

// The result is negated by unsigned wrap-around: "-5" stores 0xFFFFFFFB, which reads back as -5
// through int32_t. Unlike ParseUnsignedInt, the decimal form here needs at least one digit.
int ParseSignedInt(const char* p, uint32_t* out) {
    if (p == nullptr || out == nullptr) return 0;
    bool negative = false;
    p = SkipBlanksAndSign(p, &negative);
    uint32_t value = 0;
    if (HexPrefix(p)) {
        for (p += 2; HexDigit(*p) >= 0; ++p) value = value * 16 + uint32_t(HexDigit(*p));
    } else {
        if (!IsDigit(*p)) return 0;
        for (; IsDigit(*p); ++p) value = value * 10 + uint32_t(*p - '0');
    }
    *out = negative ? 0u - value : value;
    return 1;
}

int ParseNamedValue(const char* p, uint32_t* out) {
    if (p == nullptr || out == nullptr) return 0;
    for (const NamedValue* entry = g_aNamedValues; entry->name != nullptr; ++entry) {
        // Each input byte is lowered and matched against the lower-case name, and a match needs a
        // word delimiter right after it: "Button2" fails on button at the 2, then matches button2
        // (22).
        size_t i = 0;
        while (entry->name[i] != '\0' && LowerAscii(p[i]) == entry->name[i]) ++i;
        if (entry->name[i] == '\0' && IsWordDelimiter(p[i])) {
            *out = entry->value;
            return 1;
        }
    }
    return 0;
}

int ParseIntValue(const char* text, uint32_t* out) {
    if (text == nullptr || out == nullptr) return 0;
    // No blanks are skipped here: the first byte of text decides the form.
    if (IsDigit(*text)) return ParseUnsignedInt(text, out);
    if (*text == '-') return ParseSignedInt(text, out);
    // A b that does not start a binary number falls back to the names: "b_add" fails as binary at
    // the underscore and then gives 5, while "b101" gives 5 as binary.
    if (*text == 'b' && ParseUnsignedInt(text, out)) return 1;
    return ParseNamedValue(text, out);
}

int ParseFloat(const char* p, float* out) {
    if (p == nullptr || out == nullptr) return 0;
    bool negative = false;
    p = SkipBlanksAndSign(p, &negative);
    float value = 0.0f;
    if (HexPrefix(p)) {
        for (p += 2; HexDigit(*p) >= 0; ++p) value = float(HexDigit(*p)) + value * 16.0f;
    } else {
        for (; IsDigit(*p); ++p) value = float(*p - '0') + value * 10.0f;
        // Each fraction digit adds its value times a scale that shrinks by tenths: "1.25" gives 1,
        // then 1.2, then 1.25, in float arithmetic; no exponent is read, and the hex form has no
        // fraction.
        if (*p == '.') {
            float scale = 1.0f;
            for (++p; IsDigit(*p); ++p) {
                scale = scale * 0.1f;
                value = value + float(*p - '0') * scale;
            }
        }
    }
    *out = negative ? -value : value;
    return 1;
}

int ParseFloatValue(const char* text, float* out) {
    if (text == nullptr || out == nullptr) return 0;
    if (IsDigit(*text) || *text == '-' || *text == '.') return ParseFloat(text, out);
    // A named value becomes its float, so "true" gives 1.0f.
    uint32_t named = 0;
    if (!ParseNamedValue(text, &named)) return 0;
    *out = float(named);
    return 1;
}

int FindSection(const char* text, const char* name, char* out, size_t out_size) {
    if (text == nullptr || name == nullptr || out == nullptr || out_size == 0) return 0;
    const char* p = text;
    while (*p != '\0') {
        // A two-byte character is stepped over whole so that its trail byte is never taken for
        // '['.
        if (StartsPair(p)) {
            p += 2;
            continue;
        }
        if (*p != '[') {
            ++p;
            continue;
        }
        char header[kSectionNameSize];
        const char* body = ReadHeaderName(p + 1, header, sizeof header);
        if (body == nullptr) return 0;
        if (platform::CompareNamesFolded(header, name) == 0) {
            size_t used = 0;
            // The body runs to the next single-byte '[' or to the end, with comments kept, and a
            // pair that would overflow out is not split; 1 comes back even for an empty body.
            for (const char* q = body; *q != '\0';) {
                size_t width = StartsPair(q) ? 2 : 1;
                if (width == 1 && *q == '[') break;
                if (used + width > out_size - 1) break;
                std::memcpy(out + used, q, width);
                used += width;
                q += width;
            }
            return 1;
        }
        // The byte right after a header that does not match is passed over, so a header that
        // follows directly is not seen; the end of the text is never passed over.
        if (*body == '\0') return 0;
        p = body + 1;
    }
    return 0;
}

const char* NextSection(const char* pos, char* name_out, char* body_out) {
    if (pos == nullptr || name_out == nullptr || body_out == nullptr) return nullptr;
    const char* p = pos;
    while (*p != '\0' && !(*p == '[' && !StartsPair(p))) p += StartsPair(p) ? 2 : 1;
    if (*p == '\0') return nullptr;
    const char* q = ReadHeaderName(p + 1, name_out, kSectionNameSize);
    if (q == nullptr) {
        // The text ends inside the header: the name runs to the end.
        body_out[0] = '\0';
        // The position of the NUL makes the next call return null; name_out still holds the part
        // of the name read.
        return p + std::strlen(p);
    }
    size_t used = 0;
    while (*q != '\0') {
        bool pair = StartsPair(q);
        if (!pair && *q == '[') break;
        // A ';' or '//' drops the rest of its line, but the line end itself is copied on the next
        // pass, so the body keeps its lines.
        if (!pair && (*q == ';' || (q[0] == '/' && q[1] == '/'))) {
            q = FindLineEnd(q);
            continue;
        }
        size_t width = pair ? 2 : 1;
        // A body longer than kSectionBodySize - 1 bytes is cut here and the returned position lies
        // inside it; the next call scans on from there for a '['.
        if (used + width > kSectionBodySize - 1) break;
        std::memcpy(body_out + used, q, width);
        used += width;
        q += width;
    }
    body_out[used] = '\0';
    return q;
}

int ParseArchiveList(const char* text, std::vector<std::string>* names) {
    if (text == nullptr || names == nullptr) return 0;
    // Names are gathered apart and appended only once the whole parse succeeds, so names is
    // unchanged on failure.
    std::vector<std::string> found;
    int ok = ParseKeywordLines(
        text, [](int keyword) { return keyword == kKeyFile; },
        [&found](int, const char* value) -> const char* {
            // Zero-filled because CopyToken writes no terminator.
            char name[kArchiveNameSize] = {};
            CopyToken(name, sizeof name, value);
            found.emplace_back(name);
            // Returning the value start lets the line loop move on from this line's end.
            return value;
        });
    if (!ok) return 0;
    names->insert(names->end(), found.begin(), found.end());
    return 1;
}

}  // namespace engine
