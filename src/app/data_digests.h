// The expected digests of the five data files that the start-up check reads: the MD5 of the
// first 8192 bytes of each, as 32 lowercase hexadecimal digits. They belong to one game's data
// and are fixed when that data is assembled (tools/print_digests prints them for a program
// folder); a build for another data set passes its own with -D on the compiler's command line.
//
// Until the sample game's data exists these are the digest of no bytes at all.
#pragma once

#ifndef ENGINE_DIGEST_GAME_INI
#define ENGINE_DIGEST_GAME_INI "d41d8cd98f00b204e9800998ecf8427e"
#endif
#ifndef ENGINE_DIGEST_BGM_INI
#define ENGINE_DIGEST_BGM_INI "d41d8cd98f00b204e9800998ecf8427e"
#endif
#ifndef ENGINE_DIGEST_BGM_DAT
#define ENGINE_DIGEST_BGM_DAT "d41d8cd98f00b204e9800998ecf8427e"
#endif
#ifndef ENGINE_DIGEST_SE_DAT
#define ENGINE_DIGEST_SE_DAT "d41d8cd98f00b204e9800998ecf8427e"
#endif
#ifndef ENGINE_DIGEST_GRAPHIC_BIN
#define ENGINE_DIGEST_GRAPHIC_BIN "d41d8cd98f00b204e9800998ecf8427e"
#endif

namespace engine {

constexpr const char* kDigestGameIni = ENGINE_DIGEST_GAME_INI;
constexpr const char* kDigestBgmIni = ENGINE_DIGEST_BGM_INI;
constexpr const char* kDigestBgmDat = ENGINE_DIGEST_BGM_DAT;
constexpr const char* kDigestSeDat = ENGINE_DIGEST_SE_DAT;
constexpr const char* kDigestGraphicBin = ENGINE_DIGEST_GRAPHIC_BIN;

}  // namespace engine
