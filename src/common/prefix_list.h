// A list of named entries found by the beginning of a key: an entry matches every key that
// starts with its name (compared without regard to ASCII case).
#pragma once

#include <cstdint>

namespace engine {

class PrefixListEntry {
public:
    const char* Name() const { return szName; }
    PrefixListEntry* Next() const { return pNext; }
    PrefixListEntry* Prev() const { return pPrev; }
    uint32_t Value() const { return dwValue; }
    uint32_t Value2() const { return dwValue2; }

private:
    friend class PrefixList;
    char szName[32] = {};  // at most 31 characters
    uint32_t dwValue2 = 0;
    uint32_t dwValue = 0;
    PrefixListEntry* pPrev = nullptr;
    PrefixListEntry* pNext = nullptr;
};

class PrefixList {
public:
    PrefixList();
    ~PrefixList();
    PrefixList(const PrefixList&) = delete;
    PrefixList& operator=(const PrefixList&) = delete;

    // The first entry whose name begins key (an entry with an empty name matches every key).
    PrefixListEntry* Find(const char* key) const;
    // Of the entries Find would consider, the one with the longest non-empty name.
    PrefixListEntry* FindLongest(const char* key) const;
    // Sets the values of the entry of this name, or appends a new one. False without a change
    // when an entry of another name matches name.
    bool Add(uint32_t value, const char* name, uint32_t value2);
    bool Remove(const char* name);
    void Clear();

    PrefixListEntry* First() const { return head_.pNext; }

private:
    PrefixListEntry head_;
    PrefixListEntry* last_;
};

}  // namespace engine
