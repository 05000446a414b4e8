// The common lexical layer of the definition files (graphic.def, graph\<name>.def, BGM.ini,
// archive.ini): blanks, the keyword table, named values, numbers, words and sections.
//
// Everything works in place on a NUL-terminated Shift-JIS buffer. Only the section scanners
// step over two-byte characters, because only they look for bytes ('[' and ']') that can also
// be the trail byte of a two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Indices into g_apszDefKeywords; the record readers switch on them.
enum DefKeyword : int {
    kKeyRem = 0,
    kKeyLabel,
    kKeyType,
    kKeySrc,
    kKeyAnime,
    kKeyXpos,
    kKeyYpos,
    kKeyXcenter,
    kKeyYcenter,
    kKeyScale,
    kKeyRotate,
    kKeyName,
    kKeyLayer,
    kKeyXsize,
    kKeyYsize,
    kKeyAlpha,
    kKeyShow,
    kKeyXdegree,
    kKeyYdegree,
    kKeyZdegree,
    kKeyFilepos,
    kKeyColor,
    kKeyChild,
    kKeyThumb,
    kKeyComb,
    kKeyVertex,
    kKeyChain,
    kKeyRgbcolor,
    kKeyPolygonmask,
    kKeyBlend,
    kKeyMapmode,
    kKeyClip,
    kKeyFunctionpass,
    kKeyFuncpass,
    kKeyRaster,
    kKeyLcount,
    kKeyStart,
    kKeyLoop,
    kKeyEnd,
    kKeyIsOgg,
    kKeyOggIntroSrc,
    kKeyOggLoopSrc,
    kKeyOggOutroSrc,
    kKeyFile,
    kDefKeywordCount
};

// 44 keywords by index, then nullptr.
extern const char* const g_apszDefKeywords[kDefKeywordCount + 1];

struct NamedValue {
    uint32_t value;
    const char* name;  // lower case; nullptr ends the table
};
extern const NamedValue g_aNamedValues[];

// Sizes of the fixed buffers the definition readers use.
constexpr size_t kSectionNameSize = 128;
constexpr size_t kSectionBodySize = 1024;
constexpr size_t kKeywordTokenSize = 128;
constexpr size_t kArchiveNameSize = 260;

bool IsDefBlank(char c);       // TAB, LF, CR, space
bool IsWordDelimiter(char c);  // NUL, the blanks, ',' and '='

// Each returns nullptr for a nullptr input.
const char* SkipBlanks(const char* p);
const char* FindLineEnd(const char* p);
const char* FindEqualsOnLine(const char* p);
const char* FindCharOnLine(const char* p, char c);
const char* FindTokenEnd(const char* p);
const char* FindTokenEndComma(const char* p);
const char* FindNextLine(const char* p);

// Skips blanks, then copies the word up to the next delimiter into dst, dropping every '"'
// (a quote toggles a quote state but does not protect delimiters). At most dst_size - 1 bytes
// are written and no terminator: dst must come zero-filled. 0 when a quote is left open (or an
// argument is null), else 1. A word longer than the buffer is cut at the buffer's end.
int CopyToken(char* dst, size_t dst_size, const char* src);

// 1..43: the first keyword from index 1 on that is a prefix of the token (case-sensitive);
// 0 when none is.
int GetKeywordIndex(const char* token);

// Numbers; out is written only on success (1).
int ParseIntValue(const char* text, uint32_t* out);
int ParseFloatValue(const char* text, float* out);
int ParseSignedInt(const char* p, uint32_t* out);
int ParseUnsignedInt(const char* p, uint32_t* out);
int ParseFloat(const char* p, float* out);
int ParseNamedValue(const char* p, uint32_t* out);

// Copies the body of the section [name] (name compared without regard to case) into out,
// without a terminator (out must be zero-filled; at most out_size - 1 bytes are written).
int FindSection(const char* text, const char* name, char* out, size_t out_size);

// Reads the next section from pos: its name (at most 127 bytes) into name_out[128] and its
// body, comments removed, into body_out[1024]. Returns where the next call goes on, or
// nullptr when no further header follows.
const char* NextSection(const char* pos, char* name_out, char* body_out);

// Appends the value of every "file" line to names, in file order. 0 when a "file" line has no
// '=' (nothing is appended then) or the text is null.
int ParseArchiveList(const char* text, std::vector<std::string>* names);

// The shared line loop: calls take(keyword, value start) for every line whose
// first word is a keyword that the reader takes (accepts(keyword) true); take returns the
// position of the last value it read, or nullptr to fail the parse.
template <typename Accepts, typename Take>
int ParseKeywordLines(const char* text, Accepts accepts, Take take) {
    if (text == nullptr) return 0;
    const char* p = SkipBlanks(text);
    while (*p != '\0') {
        char token[kKeywordTokenSize] = {};
        CopyToken(token, sizeof token, p);
        int keyword = GetKeywordIndex(token);
        const char* last = p;
        if (accepts(keyword)) {
            const char* equals = FindEqualsOnLine(p);
            if (equals == nullptr) return 0;
            last = take(keyword, SkipBlanks(equals + 1));
            if (last == nullptr) return 0;
        }
        p = SkipBlanks(FindLineEnd(last));
    }
    return 1;
}

}  // namespace engine
