// The two fixed records that definition sections are read into: GraphicDef (a section of
// graphic.def or a graph\<name>.def file; also the record format of graphic.bin) and SoundDef
// (a section of BGM.ini).
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Which optional keys a GraphicDef was given (dwFlags).
enum GraphicDefFlag : uint32_t {
    kGdXCenter = 0x1,
    kGdYCenter = 0x2,
    kGdXPos = 0x4,
    kGdYPos = 0x8,
    kGdScale = 0x10,
    kGdAlpha = 0x20,
    kGdShow = 0x40,
    kGdFilePos = 0x80,
    kGdChain = 0x100,
    kGdRgbColor = 0x200,
    kGdScale2 = 0x400,
    kGdMapMode = 0x800,
    kGdClip = 0x1000,
    kGdFunctionPass = 0x2000,
    kGdRaster = 0x4000,
};

enum GraphicPointMode : int32_t { kPointsNone = 0, kPointsPolygonMask = 1, kPointsVertex = 2 };

constexpr int kGraphicDefMaxChildren = 10;
constexpr int kGraphicDefMaxBlends = 10;
constexpr int kGraphicDefMaxPoints = 256;   // polygon-mask points of (x, y)
constexpr int kGraphicDefMaxVertices = 42;  // vertex records of 12 words
constexpr int kGraphicDefWordSize = 32;     // name fields: at most 31 bytes and a NUL

// One "blend" line: a part name and up to seven values. The last four bytes are spare and
// stay zero.
struct GraphicBlendEntry {
    char szName[32];
    int32_t iCount;
    int32_t aiValue[7];
    uint8_t abSpare[4];
};
static_assert(sizeof(GraphicBlendEntry) == 68);

// A vertex record as stored in the point area: the four corners, then their four weights.
struct GraphicVertex {
    int32_t x0, y0, x1, y1, x2, y2, x3, y3;
    int32_t w0, w1, w2, w3;
};
static_assert(sizeof(GraphicVertex) == 48);

struct GraphicDef {
    int32_t iType;
    int32_t iLayer;
    int32_t iChain;
    int32_t iColor;
    int32_t iMapMode;
    uint32_t dwFlags;
    uint32_t dwReserved;
    int32_t aiChildValue[10];
    char szStoreName[32];  // filled by the definitions store, not by the reader
    char szSrc[32];
    char szThumb[32];
    char szAnime[32];
    char aszChildName[10][32];
    GraphicBlendEntry aBlend[10];
    char szName[32];
    int32_t iPointMode;
    int32_t iPolygonMask;
    int32_t aiPointArea[512];  // points (x, y) in mode 1, GraphicVertex records in mode 2
    int32_t iXSize;
    int32_t iYSize;
    float fXPos;
    float fYPos;
    float fXCenter;
    float fYCenter;
    float fScale;
    float fScale2;
    float fXDegree;
    float fYDegree;
    float fZDegree;
    int32_t iAlpha;
    int32_t iChildCount;
    int32_t iBlendCount;
    int32_t iShow;
    int32_t iPointCount;
    int32_t iRgbColor;
    int32_t iFunctionPass;
    float fRaster1;
    float fRaster2;
    int32_t iRaster3;
    int32_t aiFilePos[4];
    int32_t aiClip[4];
};
static_assert(sizeof(GraphicDef) == 3400);
static_assert(offsetof(GraphicDef, dwFlags) == 20);
static_assert(offsetof(GraphicDef, aiChildValue) == 28);
static_assert(offsetof(GraphicDef, szStoreName) == 68);
static_assert(offsetof(GraphicDef, szSrc) == 100);
static_assert(offsetof(GraphicDef, szThumb) == 132);
static_assert(offsetof(GraphicDef, szAnime) == 164);
static_assert(offsetof(GraphicDef, aszChildName) == 196);
static_assert(offsetof(GraphicDef, aBlend) == 516);
static_assert(offsetof(GraphicDef, szName) == 1196);
static_assert(offsetof(GraphicDef, iPointMode) == 1228);
static_assert(offsetof(GraphicDef, iPolygonMask) == 1232);
static_assert(offsetof(GraphicDef, aiPointArea) == 1236);
static_assert(offsetof(GraphicDef, iXSize) == 3284);
static_assert(offsetof(GraphicDef, fXPos) == 3292);
static_assert(offsetof(GraphicDef, fScale) == 3308);
static_assert(offsetof(GraphicDef, fZDegree) == 3324);
static_assert(offsetof(GraphicDef, iAlpha) == 3328);
static_assert(offsetof(GraphicDef, iPointCount) == 3344);
static_assert(offsetof(GraphicDef, fRaster1) == 3356);
static_assert(offsetof(GraphicDef, iRaster3) == 3364);
static_assert(offsetof(GraphicDef, aiFilePos) == 3368);
static_assert(offsetof(GraphicDef, aiClip) == 3384);

constexpr size_t kGraphicDefBytes = 3400;

// The record as the 3400 little-endian bytes that graphic.bin stores, field by field.
void SerializeGraphicDef(const GraphicDef& def, uint8_t out[kGraphicDefBytes]);
void DeserializeGraphicDef(const uint8_t in[kGraphicDefBytes], GraphicDef* def);

// A BGM.ini section; kept in memory only.
struct SoundDef {
    char src[32];
    int32_t lcount;
    int32_t start;
    int32_t loop;
    int32_t end;
    uint8_t is_ogg;
    char ogg_intro_src[32];
    char ogg_loop_src[32];
    char ogg_outro_src[32];
};
static_assert(sizeof(SoundDef) == 148);
static_assert(offsetof(SoundDef, is_ogg) == 48);
static_assert(offsetof(SoundDef, ogg_intro_src) == 49);
static_assert(offsetof(SoundDef, ogg_outro_src) == 113);

// Both zero the record, then read the section body (NUL-terminated). 1 at the end of the
// body; 0 for a null record or at the first malformed line of a key the reader takes (the
// record then holds what was read before that line).
int ParseGraphicDef(const char* body, GraphicDef* def);
int ParseSoundDef(const char* body, SoundDef* def);

}  // namespace engine
