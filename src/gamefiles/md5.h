// MD5 message digest (RFC 1321), used by the data-file check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

struct Md5Context {
    uint32_t state[4];
    uint64_t bit_count;
    uint8_t buffer[64];
};

void Md5Init(Md5Context* ctx);
void Md5Update(Md5Context* ctx, const void* data, size_t size);
void Md5Final(Md5Context* ctx, uint8_t digest[16]);

// The digest of a block as 32 lowercase hexadecimal digits and a terminating NUL.
void Md5Hex(const void* data, size_t size, char hex[33]);

}  // namespace engine
