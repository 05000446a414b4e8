/*
 * Turns the body of one definition section into a GraphicDef or SoundDef, and moves a GraphicDef
 * to and from a little-endian byte image. Each parse zeroes the record, then gives
 * ParseKeywordLines a filter (GraphicDefTakes or SoundDefTakes) and a taker that routes each
 * keyword to its field. Single values go through the lookup switches, and lines with several
 * values through readers that walk the comma list with NextValue. A taker returns the start of the
 * last value it read, so the loop goes on from that line's end, or null to stop the parse.
 * Serializing and deserializing share one field walk, VisitGraphicDef.
 */
#include "gamefiles/def_records.h"

#include <cstring>

#include "gamefiles/def_parser.h"

namespace engine {
namespace {

// The start of the next comma-separated value on the current line, or nullptr.
const char* NextValue(const char* value) {
    // FindCharOnLine stops at the line end when no comma follows, so a list never runs into the
    // next line.
    const char* comma = FindCharOnLine(value, ',');
    if (*comma != ',') return nullptr;
    return SkipBlanks(comma + 1);
}

bool ReadInt(const char* value, int32_t* field) {
    uint32_t parsed = 0;
    // The bits are kept as parsed: "-1" and "0xFFFFFFFF" both give -1.
    if (!ParseIntValue(value, &parsed)) return false;
    *field = int32_t(parsed);
    return true;
}

bool ReadFloat(const char* value, float* field) {
    return ParseFloatValue(value, field) != 0;
}

void ReadWord(const char* value, char (&field)[kGraphicDefWordSize]) {
    // Zeroed first because CopyToken writes no terminator and leaves the rest of the field as it
    // was.
    std::memset(field, 0, sizeof field);
    CopyToken(field, sizeof field, value);
}

// n required integers, each after its own comma; returns the start of the last one.
const char* ReadIntList(const char* value, int32_t* fields, int n) {
    for (int i = 0; i < n; ++i) {
        if (i > 0) value = NextValue(value);
        // Fields before a missing or bad value are already written when null comes back: filepos
        // with "1,2,3" fills three fields and fails the parse.
        if (value == nullptr || !ReadInt(value, &fields[i])) return nullptr;
    }
    return value;
}

int32_t* SingleIntField(GraphicDef* def, int keyword, uint32_t* flag) {
    *flag = 0;
    // Each case gives the field and its dwFlags bit; type, layer, color, xsize and ysize have no
    // bit, so flag stays 0 and the OR after reading changes nothing.
    switch (keyword) {
        case kKeyType:
            return &def->iType;
        case kKeyLayer:
            return &def->iLayer;
        case kKeyColor:
            return &def->iColor;
        case kKeyXsize:
            return &def->iXSize;
        case kKeyYsize:
            return &def->iYSize;
        case kKeyChain:
            *flag = kGdChain;
            return &def->iChain;
        case kKeyMapmode:
            *flag = kGdMapMode;
            return &def->iMapMode;
        case kKeyAlpha:
            *flag = kGdAlpha;
            return &def->iAlpha;
        case kKeyShow:
            *flag = kGdShow;
            return &def->iShow;
        case kKeyRgbcolor:
            *flag = kGdRgbColor;
            return &def->iRgbColor;
        // Both keywords fill the same field.
        case kKeyFunctionpass:
        case kKeyFuncpass:
            *flag = kGdFunctionPass;
            return &def->iFunctionPass;
        default:
            return nullptr;
    }
}

float* SingleFloatField(GraphicDef* def, int keyword, uint32_t* flag) {
    *flag = 0;
    switch (keyword) {
        case kKeyXpos:
            *flag = kGdXPos;
            return &def->fXPos;
        case kKeyYpos:
            *flag = kGdYPos;
            return &def->fYPos;
        case kKeyXcenter:
            *flag = kGdXCenter;
            return &def->fXCenter;
        case kKeyYcenter:
            *flag = kGdYCenter;
            return &def->fYCenter;
        // The degree fields set no flag; rotate reads into fZDegree just as zdegree does.
        case kKeyXdegree:
            return &def->fXDegree;
        case kKeyYdegree:
            return &def->fYDegree;
        case kKeyZdegree:
        case kKeyRotate:
            return &def->fZDegree;
        default:
            return nullptr;
    }
}

char (*GraphicWordField(GraphicDef* def, int keyword))[kGraphicDefWordSize] {
    switch (keyword) {
        case kKeySrc:
            return &def->szSrc;
        case kKeyThumb:
            return &def->szThumb;
        case kKeyAnime:
            return &def->szAnime;
        case kKeyName:
            return &def->szName;
        default:
            return nullptr;
    }
}

// The keywords listed first are not read here: the line loop passes their lines over.
bool GraphicDefTakes(int keyword) {
    switch (keyword) {
        case kKeyRem:
        case kKeyLabel:
        case kKeyComb:
        case kKeyLcount:
        case kKeyStart:
        case kKeyLoop:
        case kKeyEnd:
        case kKeyIsOgg:
        case kKeyOggIntroSrc:
        case kKeyOggLoopSrc:
        case kKeyOggOutroSrc:
        case kKeyFile:
            return false;
        default:
            // 0, the result for a word that is no keyword, falls outside the range.
            return keyword > 0 && keyword < kDefKeywordCount;
    }
}

const char* ReadChild(GraphicDef* def, const char* value) {
    // Past kGraphicDefMaxChildren a child line is passed over without failing the parse.
    if (def->iChildCount >= kGraphicDefMaxChildren) return value;
    int i = def->iChildCount;
    ReadWord(value, def->aszChildName[i]);
    const char* last = value;
    // The value after the name is optional and defaults to 0, but one that is present must parse:
    // "eye" gives 0, while "eye, x" fails.
    if (const char* next = NextValue(value)) {
        if (!ReadInt(next, &def->aiChildValue[i])) return nullptr;
        last = next;
    } else {
        def->aiChildValue[i] = 0;
    }
    def->iChildCount = i + 1;
    return last;
}

const char* ReadBlend(GraphicDef* def, const char* value) {
    if (def->iBlendCount >= kGraphicDefMaxBlends) return value;
    GraphicBlendEntry& entry = def->aBlend[def->iBlendCount];
    ReadWord(value, entry.szName);
    const char* last = value;
    int count = 0;
    // Up to seven values; the first missing or unparsable one ends the list without failing, so
    // "add, 1, 2, x" gives iCount 2.
    while (count < 7) {
        const char* next = NextValue(last);
        if (next == nullptr || !ReadInt(next, &entry.aiValue[count])) break;
        last = next;
        ++count;
    }
    entry.iCount = count;
    def->iBlendCount += 1;
    return last;
}

const char* ReadPolygonMask(GraphicDef* def, const char* value) {
    // The first value is required and goes to iPolygonMask; the x,y pairs after it are optional.
    if (!ReadInt(value, &def->iPolygonMask)) return nullptr;
    const char* last = value;
    int count = 0;
    for (;;) {
        int32_t x = 0, y = 0;
        const char* at_x = NextValue(last);
        if (at_x == nullptr || !ReadInt(at_x, &x)) break;
        last = at_x;
        const char* at_y = NextValue(last);
        // An x without its y is read but not stored, and last already points at it, so the loop
        // resumes after it.
        if (at_y == nullptr || !ReadInt(at_y, &y)) break;
        last = at_y;
        // Points beyond the area are read but not kept.
        if (count < kGraphicDefMaxPoints) {
            def->aiPointArea[count * 2] = x;
            def->aiPointArea[count * 2 + 1] = y;
            ++count;
        }
    }
    // iPointCount is replaced, not added to, so earlier points or vertex records drop out of the
    // count.
    def->iPointMode = kPointsPolygonMask;
    def->iPointCount = count;
    return last;
}

const char* ReadVertex(GraphicDef* def, const char* value) {
    int32_t v[12];
    // All twelve values are required; a shorter list fails the parse without touching def.
    const char* last = ReadIntList(value, v, 12);
    if (last == nullptr) return nullptr;
    // Vertex records share aiPointArea with polygon points, twelve ints each, and iPointCount is
    // the index of the next record.
    int index = def->iPointCount;
    // A vertex record past the end of the point area (after many polygon points, or beyond
    // the 42nd record) is not kept.
    if (index < 0 || index >= kGraphicDefMaxVertices) return last;
    int32_t* record = &def->aiPointArea[index * 12];
    // The input gives three values per corner; the record stores the four x,y pairs first and then
    // the four third values, so x0,y0,c0,...,x3,y3,c3 becomes x0,y0,x1,y1,x2,y2,x3,y3,c0,c1,c2,c3.
    for (int corner = 0; corner < 4; ++corner) {
        record[corner * 2] = v[corner * 3];
        record[corner * 2 + 1] = v[corner * 3 + 1];
        record[8 + corner] = v[corner * 3 + 2];
    }
    def->iPointCount = index + 1;
    def->iPointMode = kPointsVertex;
    return last;
}

const char* ReadRaster(GraphicDef* def, const char* value) {
    // Only the first value is required; kGdRaster is set only when all three are read, though
    // fRaster1 and fRaster2 keep what was read when it is not.
    if (!ReadFloat(value, &def->fRaster1)) return nullptr;
    const char* second = NextValue(value);
    if (second == nullptr || !ReadFloat(second, &def->fRaster2)) return value;
    const char* third = NextValue(second);
    if (third == nullptr || !ReadInt(third, &def->iRaster3)) return second;
    def->dwFlags |= kGdRaster;
    return third;
}

const char* ReadScale(GraphicDef* def, const char* value) {
    if (!ReadFloat(value, &def->fScale)) return nullptr;
    def->dwFlags |= kGdScale;
    const char* second = NextValue(value);
    if (second == nullptr) return value;
    // Unlike raster, a second value that is present but unparsable fails the parse, after fScale
    // and kGdScale are already set.
    if (!ReadFloat(second, &def->fScale2)) return nullptr;
    def->dwFlags |= kGdScale2;
    return second;
}

const char* TakeGraphicKey(GraphicDef* def, int keyword, const char* value) {
    uint32_t flag = 0;
    // Tried in order: single integer, single float, word, then the readers for several values; no
    // keyword appears in more than one of these.
    if (int32_t* field = SingleIntField(def, keyword, &flag)) {
        if (!ReadInt(value, field)) return nullptr;
        def->dwFlags |= flag;
        // A single value needs nothing more from the line.
        return value;
    }
    if (float* field = SingleFloatField(def, keyword, &flag)) {
        if (!ReadFloat(value, field)) return nullptr;
        def->dwFlags |= flag;
        return value;
    }
    if (auto* word = GraphicWordField(def, keyword)) {
        ReadWord(value, *word);
        return value;
    }
    switch (keyword) {
        case kKeyScale:
            return ReadScale(def, value);
        case kKeyFilepos: {
            const char* last = ReadIntList(value, def->aiFilePos, 4);
            if (last != nullptr) def->dwFlags |= kGdFilePos;
            return last;
        }
        case kKeyClip: {
            const char* last = ReadIntList(value, def->aiClip, 4);
            if (last != nullptr) def->dwFlags |= kGdClip;
            return last;
        }
        case kKeyChild:
            return ReadChild(def, value);
        case kKeyBlend:
            return ReadBlend(def, value);
        case kKeyPolygonmask:
            return ReadPolygonMask(def, value);
        case kKeyVertex:
            return ReadVertex(def, value);
        case kKeyRaster:
            return ReadRaster(def, value);
        default:
            return value;
    }
}

const char* TakeSoundKey(SoundDef* def, int keyword, const char* value) {
    // Both lambdas capture the value start, so each case reads from the same position; the word
    // fields are 32 bytes and zeroed before the copy.
    auto word = [value](char(&field)[32]) {
        std::memset(field, 0, sizeof field);
        CopyToken(field, sizeof field, value);
        return value;
    };
    auto number = [value](int32_t* field) -> const char* {
        return ReadInt(value, field) ? value : nullptr;
    };
    switch (keyword) {
        case kKeySrc:
            return word(def->src);
        case kKeyOggIntroSrc:
            return word(def->ogg_intro_src);
        case kKeyOggLoopSrc:
            return word(def->ogg_loop_src);
        case kKeyOggOutroSrc:
            return word(def->ogg_outro_src);
        case kKeyLcount:
            return number(&def->lcount);
        case kKeyStart:
            return number(&def->start);
        case kKeyLoop:
            return number(&def->loop);
        case kKeyEnd:
            return number(&def->end);
        case kKeyIsOgg: {
            int32_t flag = 0;
            if (!ReadInt(value, &flag)) return nullptr;
            // Any nonzero number is stored as 1.
            def->is_ogg = flag != 0 ? 1 : 0;
            return value;
        }
        default:
            return value;
    }
}

// Only these nine keywords are read for a sound; every other line, graphic keywords included, is
// passed over.
bool SoundDefTakes(int keyword) {
    switch (keyword) {
        case kKeySrc:
        case kKeyOggIntroSrc:
        case kKeyOggLoopSrc:
        case kKeyOggOutroSrc:
        case kKeyLcount:
        case kKeyStart:
        case kKeyLoop:
        case kKeyEnd:
        case kKeyIsOgg:
            return true;
        default:
            return false;
    }
}

// Little-endian field writers and readers over a byte cursor.
struct ByteWriter {
    // Each call writes exactly its width and advances p; the caller gives a buffer of
    // kGraphicDefBytes.
    uint8_t* p;
    // Lowest byte first whatever the host's order: 0x01020304 is written as 04 03 02 01.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) *p++ = uint8_t(v >> (8 * i));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v) {
        uint32_t bits;
        // The float's bit pattern is copied, not converted, so the value comes back exactly.
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bytes(const void* data, size_t n) {
        std::memcpy(p, data, n);
        p += n;
    }
};

struct ByteReader {
    const uint8_t* p;
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(*p++) << (8 * i);
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() {
        uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    void Bytes(void* data, size_t n) {
        std::memcpy(data, p, n);
        p += n;
    }
};

// One walk over the fields in record order serves both directions.
template <bool kWriting, typename Io, typename Def>
void VisitGraphicDef(Io& io, Def& def) {
    auto i32 = [&](auto& field) {
        if constexpr (kWriting)
            io.I32(field);
        else
            field = io.I32();
    };
    auto u32 = [&](auto& field) {
        if constexpr (kWriting)
            io.U32(field);
        else
            field = io.U32();
    };
    auto f32 = [&](auto& field) {
        if constexpr (kWriting)
            io.F32(field);
        else
            field = io.F32();
    };
    // Arrays are copied raw at their full size, trailing zeros included.
    auto bytes = [&](auto& field) { io.Bytes(&field, sizeof field); };
    // The order of these calls is the byte layout: moving, adding or removing a field changes
    // writer and reader together and shifts every later offset.
    i32(def.iType);
    i32(def.iLayer);
    i32(def.iChain);
    i32(def.iColor);
    i32(def.iMapMode);
    u32(def.dwFlags);
    u32(def.dwReserved);
    for (auto& v : def.aiChildValue) i32(v);
    bytes(def.szStoreName);
    bytes(def.szSrc);
    bytes(def.szThumb);
    bytes(def.szAnime);
    bytes(def.aszChildName);
    // Every blend slot is written, used or not; iBlendCount says how many hold data.
    for (auto& entry : def.aBlend) {
        bytes(entry.szName);
        i32(entry.iCount);
        for (auto& v : entry.aiValue) i32(v);
        bytes(entry.abSpare);
    }
    bytes(def.szName);
    i32(def.iPointMode);
    i32(def.iPolygonMask);
    // The whole point area is written, whatever iPointMode and iPointCount say.
    for (auto& v : def.aiPointArea) i32(v);
    i32(def.iXSize);
    i32(def.iYSize);
    f32(def.fXPos);
    f32(def.fYPos);
    f32(def.fXCenter);
    f32(def.fYCenter);
    f32(def.fScale);
    f32(def.fScale2);
    f32(def.fXDegree);
    f32(def.fYDegree);
    f32(def.fZDegree);
    i32(def.iAlpha);
    i32(def.iChildCount);
    i32(def.iBlendCount);
    i32(def.iShow);
    i32(def.iPointCount);
    i32(def.iRgbColor);
    i32(def.iFunctionPass);
    f32(def.fRaster1);
    f32(def.fRaster2);
    i32(def.iRaster3);
    for (auto& v : def.aiFilePos) i32(v);
    for (auto& v : def.aiClip) i32(v);
}

}  // namespace

void SerializeGraphicDef(const GraphicDef& def, uint8_t out[kGraphicDefBytes]) {
    ByteWriter writer{out};
    VisitGraphicDef<true>(writer, def);
}

void DeserializeGraphicDef(const uint8_t in[kGraphicDefBytes], GraphicDef* def) {
    ByteReader reader{in};
    // Every visited field of def is overwritten from in.
    VisitGraphicDef<false>(reader, *def);
}

int ParseGraphicDef(const char* body, GraphicDef* def) {
    if (def == nullptr) return 0;
    // Zeroed before the null check, so even a null body leaves a cleared def; after a failing line
    // the fields read before it stay set.
    std::memset(def, 0, sizeof *def);
    if (body == nullptr) return 0;
    return ParseKeywordLines(body, GraphicDefTakes, [def](int keyword, const char* value) {
        return TakeGraphicKey(def, keyword, value);
    });
}

int ParseSoundDef(const char* body, SoundDef* def) {
    if (def == nullptr) return 0;
    // As in ParseGraphicDef, zeroed first, and left partly filled when a line fails.
    std::memset(def, 0, sizeof *def);
    if (body == nullptr) return 0;
    return ParseKeywordLines(body, SoundDefTakes, [def](int keyword, const char* value) {
        return TakeSoundKey(def, keyword, value);
    });
}

}  // namespace engine
