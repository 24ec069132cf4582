// key_value1: the Key_Value list.  Two parallel arrays keep the pairs in
// the order their keys were first stored; a hash index from key to
// position beside them makes storing and finding a key O(1) on average, so
// that reading a file of n pairs costs O(n).
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "gis.h"
#include "internal.hpp"

namespace {

// The index maps each key to its position.  Its views point into the key
// strings of the list, which never move or change once stored: a new value
// replaces only the value string.
using Index = std::unordered_map<std::string_view, int>;

Index *index_of(const struct Key_Value *kv) { return static_cast<Index *>(kv->index); }

// A list whose index is missing (a record not made by G_create_key_value)
// gets one built from the pairs it holds.
Index &ensure_index(struct Key_Value *kv) {
    if (!kv->index) {
        auto idx = std::make_unique<Index>();
        idx->reserve(static_cast<size_t>(kv->count));
        for (int i = 0; i < kv->count; ++i)
            idx->try_emplace(kv->keys[i], i);
        kv->index = idx.release();
    }
    return *index_of(kv);
}

// Position of key in the list, or -1.
int position(const char *key, const struct Key_Value *kv) {
    if (const Index *idx = index_of(kv)) {
        auto it = idx->find(key);
        return it == idx->end() ? -1 : it->second;
    }
    for (int i = 0; i < kv->count; ++i)
        if (std::strcmp(kv->keys[i], key) == 0)
            return i;
    return -1;
}

// Room for one more pair: the arrays double, so n appends cost O(n).
bool make_room(struct Key_Value *kv) {
    if (kv->count < kv->nalloc)
        return true;
    if (kv->nalloc >= INT_MAX / 2) {
        if (kv->nalloc == INT_MAX)
            return false;
        kv->nalloc = INT_MAX;
    } else {
        kv->nalloc = kv->nalloc < 8 ? 8 : kv->nalloc * 2;
    }
    size_t bytes = static_cast<size_t>(kv->nalloc) * sizeof(char *);
    kv->keys = static_cast<char **>(G_realloc(kv->keys, bytes));
    kv->values = static_cast<char **>(G_realloc(kv->values, bytes));
    return true;
}

}  // namespace

extern "C" {

struct Key_Value *G_create_key_value(void) {
    return tovak::guarded<struct Key_Value *>(nullptr, [] {
        auto *kv = static_cast<struct Key_Value *>(G_calloc(1, sizeof(struct Key_Value)));
        kv->index = new Index();
        return kv;
    });
}

int G_set_key_value(const char *key, const char *value, struct Key_Value *kv) {
    if (!key || !kv)
        return 0;
    // A missing value is stored as the empty one: the list never holds a
    // null string, and an empty value is simply not written to a file.
    if (!value)
        value = "";
    return tovak::guarded(0, [&] {
        Index &idx = ensure_index(kv);
        int at = position(key, kv);
        if (at >= 0) {
            // Copy first: value may point into the string it replaces.
            char *copy = G_store(value);
            G_free(kv->values[at]);
            kv->values[at] = copy;
            return 1;
        }
        if (!make_room(kv))
            return 0;
        char *k = G_store(key);
        idx.emplace(k, kv->count);
        kv->keys[kv->count] = k;
        kv->values[kv->count] = G_store(value);
        ++kv->count;
        return 1;
    });
}

const char *G_find_key_value(const char *key, const struct Key_Value *kv) {
    if (!key || !kv)
        return nullptr;
    return tovak::guarded<const char *>(nullptr, [&]() -> const char * {
        int at = position(key, kv);
        return at < 0 ? nullptr : kv->values[at];
    });
}

int G_free_key_value(struct Key_Value *kv) {
    if (!kv)
        return 0;
    for (int i = 0; i < kv->count; ++i) {
        G_free(kv->keys[i]);
        G_free(kv->values[i]);
    }
    G_free(kv->keys);
    G_free(kv->values);
    delete index_of(kv);
    G_free(kv);
    return 0;
}

}  // extern "C"
