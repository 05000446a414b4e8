// The expected digests of the five data files that the start-up check reads: the MD5 of the
// first 8192 bytes of each, as 32 lowercase hexadecimal digits. They belong to one game's data
// and are fixed when the build is configured: a build with MOVRA_GAME_DIR set takes them from
// that game folder's files (cmake/GameDigests.cmake, which passes them as -D settings of this
// file's one user), a build without it keeps the defaults below.
//
// The defaults are the digests of the sample game that tools/make_sample_game writes.
#pragma once

#ifndef ENGINE_DIGEST_GAME_INI
#define ENGINE_DIGEST_GAME_INI "d2ff575fd81e4d27f510a05964f2ecce"
#endif
#ifndef ENGINE_DIGEST_BGM_INI
#define ENGINE_DIGEST_BGM_INI "9f6a8b5872596fe8710e5741db9738d3"
#endif
#ifndef ENGINE_DIGEST_BGM_DAT
#define ENGINE_DIGEST_BGM_DAT "93e46643d37405334e5d8d092fdecd33"
#endif
#ifndef ENGINE_DIGEST_SE_DAT
#define ENGINE_DIGEST_SE_DAT "9916f5bd46252965fe046c9419c0db02"
#endif
#ifndef ENGINE_DIGEST_GRAPHIC_BIN
#define ENGINE_DIGEST_GRAPHIC_BIN "b3beceb4635d70483bb9da04fd73a98c"
#endif

namespace engine {

constexpr const char* kDigestGameIni = ENGINE_DIGEST_GAME_INI;
constexpr const char* kDigestBgmIni = ENGINE_DIGEST_BGM_INI;
constexpr const char* kDigestBgmDat = ENGINE_DIGEST_BGM_DAT;
constexpr const char* kDigestSeDat = ENGINE_DIGEST_SE_DAT;
constexpr const char* kDigestGraphicBin = ENGINE_DIGEST_GRAPHIC_BIN;

}  // namespace engine
