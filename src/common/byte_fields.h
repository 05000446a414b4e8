// Records the engine writes into its own files, written and read field by field in
// little-endian order; no structure is ever copied to a file whole.
//
// ByteWriter writes at a position that only moves forward; without a buffer it only counts,
// so that one writer serves both the sizing pass and the writing pass of a record. ByteReader
// reads within the bytes it was given: a read past their end gives zeros and marks the reader
// failed, so a parser reads every field of a record and asks once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

class ByteWriter {
public:
    explicit ByteWriter(uint8_t* buffer) : at_(buffer) {}

    void U8(uint8_t value) { Raw(&value, 1); }
    void U32(uint32_t value) {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                  uint8_t(value >> 24)};
        Raw(bytes, 4);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Zeros(size_t count) {
        if (at_) std::memset(at_ + written_, 0, count);
        written_ += count;
    }
    void Bytes(const void* data, size_t count) { Raw(data, count); }
    // A zero-terminated name in a field of `field` bytes: at most field - 1 bytes of it, the
    // rest zeros.
    void Name(const char* name, size_t field) {
        const size_t length = name ? strnlen(name, field - 1) : 0;
        Raw(name, length);
        Zeros(field - length);
    }

    size_t Written() const { return written_; }

private:
    void Raw(const void* data, size_t count) {
        if (at_ && count != 0) std::memcpy(at_ + written_, data, count);
        written_ += count;
    }

    uint8_t* at_;
    size_t written_ = 0;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t U8() {
        uint8_t value = 0;
        Raw(&value, 1);
        return value;
    }
    uint32_t U32() {
        uint8_t b[4] = {};
        Raw(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void Bytes(void* out, size_t count) { Raw(out, count); }
    void Skip(size_t count) {
        if (!Fits(count)) return;
        at_ += count;
    }
    // A name field of `field` bytes into out (field bytes, zero-terminated). A field with no
    // terminator is no name this engine wrote: the reader fails.
    void Name(char* out, size_t field) {
        Raw(out, field);
        if (ok_ && memchr(out, 0, field) == nullptr) ok_ = false;
        out[field - 1] = 0;
    }

    // The bytes of a block of `count` bytes from here on, or null (and the reader failed) when
    // fewer are left.
    const uint8_t* Block(size_t count) {
        if (!Fits(count)) return nullptr;
        const uint8_t* block = data_ + at_;
        at_ += count;
        return block;
    }

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    size_t Position() const { return at_; }
    size_t Remaining() const { return ok_ ? size_ - at_ : 0; }
    // True when every byte was read and nothing failed.
    bool AtEnd() const { return ok_ && at_ == size_; }

private:
    bool Fits(size_t count) {
        if (!ok_ || count > size_ - at_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    void Raw(void* out, size_t count) {
        if (count == 0) return;
        if (!Fits(count)) {
            std::memset(out, 0, count);
            return;
        }
        std::memcpy(out, data_ + at_, count);
        at_ += count;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace engine
