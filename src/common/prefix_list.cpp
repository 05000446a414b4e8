/*
 * Keeps named value pairs in a doubly linked list behind a sentinel head, with last_ at the tail
 * so that additions append directly. Lookups treat each stored name as a prefix of the key,
 * ignoring ASCII case. Find returns the first match in insertion order, and FindLongest returns
 * the match with the longest name.
 */
#include "common/prefix_list.h"

#include <cstring>

namespace engine {
namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool BeginsWith(const char* key, const char* name) {
    for (; *name != '\0'; ++name, ++key) {
        // A key that ends before the name fails, and a name that ends first is a match, so "bg"
        // matches the key "BGM01".
        if (*key == '\0' || LowerAscii(*key) != LowerAscii(*name)) return false;
    }
    return true;
}

bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    }
    return *a == *b;
}

void CopyName(char (&field)[32], const char* name) {
    std::memset(field, 0, sizeof field);
    // strncpy copies at most 31 bytes and the memset has zeroed the last, so a longer name is cut
    // and stays terminated.
    std::strncpy(field, name, sizeof field - 1);
}

}  // namespace

PrefixList::PrefixList() : last_(&head_) {}

PrefixList::~PrefixList() {
    Clear();
    head_.pNext = nullptr;
    head_.pPrev = nullptr;
}

PrefixListEntry* PrefixList::Find(const char* key) const {
    if (key == nullptr) return nullptr;
    for (PrefixListEntry* e = head_.pNext; e != nullptr; e = e->pNext) {
        if (BeginsWith(key, e->szName)) return e;
    }
    return nullptr;
}

PrefixListEntry* PrefixList::FindLongest(const char* key) const {
    if (key == nullptr) return nullptr;
    PrefixListEntry* best = nullptr;
    size_t best_length = 0;
    for (PrefixListEntry* e = head_.pNext; e != nullptr; e = e->pNext) {
        size_t length = std::strlen(e->szName);
        if (length > best_length && BeginsWith(key, e->szName)) {
            best = e;
            best_length = length;
        }
    }
    return best;
}

bool PrefixList::Add(uint32_t value, const char* name, uint32_t value2) {
    if (name == nullptr) return false;
    // An entry whose name is a prefix of the new name is updated only when the two names are equal
    // ignoring case; with "bg" stored, adding "bgm" fails rather than appending.
    if (PrefixListEntry* found = Find(name)) {
        if (found->szName[0] == '\0') {
            CopyName(found->szName, name);
        } else if (!SameName(found->szName, name)) {
            return false;
        }
        found->dwValue = value;
        found->dwValue2 = value2;
        return true;
    }
    auto* entry = new PrefixListEntry();
    CopyName(entry->szName, name);
    entry->dwValue = value;
    entry->dwValue2 = value2;
    entry->pPrev = last_;
    last_->pNext = entry;
    last_ = entry;
    return true;
}

bool PrefixList::Remove(const char* name) {
    PrefixListEntry* found = Find(name);
    if (found == nullptr) return false;
    // pPrev is always the head or another entry, never null, so this side of the unlink needs no
    // check.
    found->pPrev->pNext = found->pNext;
    if (found->pNext != nullptr) found->pNext->pPrev = found->pPrev;
    if (last_ == found) last_ = found->pPrev;
    delete found;
    return true;
}

void PrefixList::Clear() {
    PrefixListEntry* e = head_.pNext;
    while (e != nullptr) {
        PrefixListEntry* next = e->pNext;
        delete e;
        e = next;
    }
    head_.pNext = nullptr;
    last_ = &head_;
}

}  // namespace engine
