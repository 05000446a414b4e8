/*
 * Checks the MD5 helpers against known digests. Md5Hex hashes a whole buffer in one call into 32
 * lowercase hex digits and a terminator, while Md5Init, Md5Update and Md5Final hash data handed
 * over in pieces. The second test requires both ways to give the same digest.
 */
#include "gamefiles/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(Md5, GivesTheDigestsOfTheStandardTestSuite) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {[] {
             std::string s;
             for (int i = 0; i < 8; ++i) s += "1234567890";
             return s;
         }(),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        // 32 hex digits plus the terminating null.
        char hex[33];
        Md5Hex(c.input.data(), c.input.size(), hex);
        EXPECT_STREQ(hex, c.digest) << '"' << c.input << '"';
    }
}

TEST(Md5, PiecewiseUpdatesGiveTheSameDigestAsOneUpdate) {
    std::string data(8192, 'A');
    char whole[33];
    Md5Hex(data.data(), data.size(), whole);
    EXPECT_STREQ(whole, "03f7a3e30cfa408a2c9466cb939d63ca");

    // Uneven pieces cross the 64-byte block edges at every offset.
    Md5Context ctx;
    Md5Init(&ctx);
    size_t at = 0;
    // piece runs 1, 2, ..., 97 and then 97 % 97 + 1 = 1 again; the last take is cut to what is
    // left of the 8192 bytes.
    for (size_t piece = 1; at < data.size(); piece = piece % 97 + 1) {
        size_t take = std::min(piece, data.size() - at);
        Md5Update(&ctx, data.data() + at, take);
        at += take;
    }
    uint8_t digest[16];
    Md5Final(&ctx, digest);
    char hex[33];
    // Formats the raw digest as two lowercase hex digits per byte, so it can be compared directly
    // with the Md5Hex string.
    for (int i = 0; i < 16; ++i) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_STREQ(hex, whole);
}

}  // namespace
}  // namespace engine
