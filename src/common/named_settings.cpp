/*
 * Keeps the 64-entry table in one global array, with lookup by name, lookup by prefix, and
 * conversion to and from 40-byte little-endian records. Entry 0 counts as set when its first name
 * byte is 1, not by any name. Searches over entries 1 to 63 stop at the first empty name, and
 * SetNamedSetting always fills the first empty slot. As a result, entries after a gap, such as one
 * left by a table read from a file, are never found.
 */
#include "common/named_settings.h"

#include <cstring>

namespace engine {

NamedSettingEntry g_aNamedSettings[kNamedSettingCount];

namespace {

constexpr int32_t kNoValue = -1;
constexpr int32_t kDefaultVolume = 10000;

bool IsLeadByte(uint8_t c) {
    // Shift-JIS lead bytes: 0x81 to 0x9F and 0xE0 and above.
    return (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
}

uint8_t FoldAscii(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// Equality ignoring the case of ASCII letters, with the trail byte of a double-byte character
// compared as it is.
bool NamesEqualIgnoringCase(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    const auto* q = reinterpret_cast<const uint8_t*>(b);
    for (;;) {
        if (*p != *q && FoldAscii(*p) != FoldAscii(*q)) return false;
        if (*p == 0) return true;
        // A matching lead byte makes the next byte a trail byte, which is compared exactly: a
        // trail byte 0x41 does not match 0x61, though as single bytes 'A' and 'a' would.
        if (IsLeadByte(*p) && *p == *q) {
            ++p;
            ++q;
            if (*p != *q) return false;
            if (*p == 0) return true;
        }
        ++p;
        ++q;
    }
}

// The first 31 bytes at most, without cutting a double-byte character in two.
size_t StoredNameLength(const char* name) {
    const size_t limit = kNamedSettingNameBytes - 1;
    size_t n = 0;
    while (name[n] != 0) {
        // A lead byte followed by the terminator counts as one byte. For example, 30 single bytes
        // followed by a two-byte character give 30, since 32 would pass the 31-byte limit.
        const size_t step = (IsLeadByte(static_cast<uint8_t>(name[n])) && name[n + 1] != 0) ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    return n;
}

// Entries 1 to 63 up to the first empty one.
template <typename Match>
NamedSettingEntry* FindNamed(Match match) {
    for (size_t i = 1; i < kNamedSettingCount && g_aNamedSettings[i].name[0] != 0; ++i) {
        if (match(g_aNamedSettings[i])) return &g_aNamedSettings[i];
    }
    return nullptr;
}

int32_t Answer(const NamedSettingEntry& entry, int32_t* value2) {
    if (value2 != nullptr) *value2 = entry.value2;
    return entry.value;
}

void StoreLe32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t LoadLe32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

}  // namespace

void ClearNamedSettings() {
    std::memset(g_aNamedSettings, 0, sizeof(g_aNamedSettings));
}

uint32_t SetNamedSetting(const char* name, int32_t value, int32_t value2) {
    if (name == nullptr) {
        // A first name byte of 1 marks the default entry as set; GetNamedSettingByPrefix checks it
        // before answering with this entry.
        g_aNamedSettings[0].name[0] = 1;
        g_aNamedSettings[0].value = value;
        g_aNamedSettings[0].value2 = value2;
        return 1;
    }
    char stored[kNamedSettingNameBytes] = {};
    std::memcpy(stored, name, StoredNameLength(name));
    if (stored[0] == 0) return 0;  // an empty name would end every search here
    NamedSettingEntry* entry = FindNamed(
        [&](const NamedSettingEntry& e) { return NamesEqualIgnoringCase(e.name, stored); });
    if (entry == nullptr) {
        // With no entry of that name, the first empty slot from 1 on takes it; stored is already
        // zero-padded to 32 bytes, so the copy also clears the rest of the field.
        for (size_t i = 1; i < kNamedSettingCount; ++i) {
            if (g_aNamedSettings[i].name[0] == 0) {
                entry = &g_aNamedSettings[i];
                std::memcpy(entry->name, stored, sizeof(stored));
                break;
            }
        }
    }
    if (entry == nullptr) return 0;
    entry->value = value;
    entry->value2 = value2;
    return 1;
}

int32_t GetNamedSetting(const char* name, int32_t* value2) {
    // The default entry answers whether or not it has been set; after ClearNamedSettings it gives
    // 0.
    if (name == nullptr) return Answer(g_aNamedSettings[0], value2);
    const NamedSettingEntry* entry =
        FindNamed([&](const NamedSettingEntry& e) { return NamesEqualIgnoringCase(e.name, name); });
    return entry != nullptr ? Answer(*entry, value2) : kNoValue;
}

int32_t GetNamedSettingByPrefix(const char* text, int32_t* value2) {
    if (text != nullptr && text[0] != 0) {
        const NamedSettingEntry* entry = FindNamed([&](const NamedSettingEntry& e) {
            // Entry "abc" matches text "abc_01.ogg", but text "ab" does not match, because strncmp
            // compares three bytes and reaches the terminator of "ab".
            const size_t n = strnlen(e.name, kNamedSettingNameBytes);
            return std::strncmp(e.name, text, n) == 0;
        });
        if (entry != nullptr) return Answer(*entry, value2);
    }
    if (g_aNamedSettings[0].name[0] == 1) return Answer(g_aNamedSettings[0], value2);
    if (value2 != nullptr) *value2 = kNoValue;
    return kDefaultVolume;
}

void WriteNamedSettings(uint8_t* out) {
    for (const NamedSettingEntry& e : g_aNamedSettings) {
        std::memcpy(out, e.name, kNamedSettingNameBytes);
        // Each record is the 32-byte name field, then value at offset 32 and value2 at offset 36;
        // 64 records of 40 bytes make the 2560 bytes.
        StoreLe32(out + 32, e.value);
        StoreLe32(out + 36, e.value2);
        out += kNamedSettingRecordBytes;
    }
}

void ReadNamedSettings(const uint8_t* in) {
    for (NamedSettingEntry& e : g_aNamedSettings) {
        std::memcpy(e.name, in, kNamedSettingNameBytes);
        // A name from the file always ends inside its field.
        e.name[kNamedSettingNameBytes - 1] = 0;
        e.value = LoadLe32(in + 32);
        e.value2 = LoadLe32(in + 36);
        in += kNamedSettingRecordBytes;
    }
}

}  // namespace engine
