// key_value1: the Key_Value list.  Two parallel arrays keep the pairs in
// the order their keys were first stored.  Behind the record's index
// pointer the list keeps the storage of its strings and a hash table from
// key to position, so that storing and finding a key cost O(1) on average
// and reading a file of n pairs costs O(n).
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "gis.h"
#include "guard.hpp"
#include "key_value.hpp"

namespace {

// An open-addressing table of positions with linear probing.  It holds no
// strings of its own (the keys live in the list and never change once
// stored) and no node per key: one flat array, which keeps a file of a
// million pairs as fast per pair as a small one.
class Index {
public:
    static uint64_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // Position of key (whose hash is h) in the list, or -1.
    int position_of(const char *key, uint64_t h, const struct Key_Value *kv) const {
        if (slots_.empty())
            return -1;
        for (size_t i = static_cast<uint32_t>(h) & mask(); slots_[i].pos != 0;
             i = (i + 1) & mask()) {
            const Slot &s = slots_[i];
            if (s.hash == static_cast<uint32_t>(h) && std::strcmp(kv->keys[s.pos - 1], key) == 0)
                return static_cast<int>(s.pos - 1);
        }
        return -1;
    }

    // Starts loading the slot where a search for h begins; in a large list
    // it is far from every other memory the caller touches.
    void prefetch(uint64_t h) const {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[static_cast<uint32_t>(h) & mask()]);
    }

    // Records that the key at position pos, not yet in the table, hashes to h.
    void add(uint64_t h, int pos) {
        if ((used_ + 1) * 4 > slots_.size() * 3)
            grow();
        place({static_cast<uint32_t>(h), static_cast<uint32_t>(pos) + 1});
        ++used_;
    }

private:
    struct Slot {
        uint32_t hash;  // low bits of the key's hash
        uint32_t pos;   // position + 1; 0 marks an empty slot
    };

    size_t mask() const { return slots_.size() - 1; }

    void place(Slot s) {
        size_t i = s.hash & mask();
        while (slots_[i].pos != 0)
            i = (i + 1) & mask();
        slots_[i] = s;
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot &s : old)
            if (s.pos != 0)
                place(s);
    }

    std::vector<Slot> slots_;  // a power of two in size, at most 3/4 full
    size_t used_ = 0;
};

// What hangs off the record's index pointer: the table, and the storage of
// the strings.  A new pair's key and value are packed together into large
// blocks (keys never change, and most values never do), so a list of n
// pairs takes a few allocations rather than 2n.  A value that replaces
// another gets a block of its own from G_store; `own_value` marks those
// positions, the only strings released one by one.
struct Store {
    Index index;
    std::vector<std::unique_ptr<char[]>> blocks;
    char *free_at = nullptr;
    size_t free_bytes = 0;
    std::vector<bool> own_value;

    static constexpr size_t block_size = size_t{64} * 1024;

    // n bytes from the blocks; a string too large to share a block gets one
    // of its own.
    char *take(size_t n) {
        last_own_block = n > block_size / 4;
        if (last_own_block) {
            blocks.push_back(std::make_unique_for_overwrite<char[]>(n));
            return blocks.back().get();
        }
        if (n > free_bytes) {
            blocks.push_back(std::make_unique_for_overwrite<char[]>(block_size));
            free_at = blocks.back().get();
            free_bytes = block_size;
        }
        char *p = free_at;
        free_at += n;
        free_bytes -= n;
        return p;
    }

    // Gives back the n bytes of the last take.
    void untake(size_t n) {
        if (last_own_block) {
            blocks.pop_back();
        } else {
            free_at -= n;
            free_bytes += n;
        }
    }

    bool last_own_block = false;
};

Store *store_of(const struct Key_Value *kv) { return static_cast<Store *>(kv->index); }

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

// The text of a pair as the list would keep it: key and value packed
// together in the store.
struct PairText {
    char *key;
    char *value;
    size_t bytes;
};

PairText pack(Store &store, const char *key, const char *value) {
    size_t klen = std::strlen(key) + 1;
    size_t vlen = std::strlen(value) + 1;
    char *text = store.take(klen + vlen);
    std::memcpy(text, key, klen);
    std::memcpy(text + klen, value, vlen);
    return {text, text + klen, klen + vlen};
}

void set_value_at(struct Key_Value *kv, Store &store, int at, const char *value) {
    // Copy first: value may point into the string it replaces.
    char *copy = G_store(value);
    if (store.own_value[at])
        G_free(kv->values[at]);
    kv->values[at] = copy;
    store.own_value[at] = true;
}

}  // namespace

void tovak::prefetch_key(const struct Key_Value *kv, const char *key) noexcept {
    if (const Store *store = kv && key ? store_of(kv) : nullptr)
        store->index.prefetch(Index::hash(key));
}

extern "C" {

struct Key_Value *G_create_key_value(void) {
    return tovak::guarded<struct Key_Value *>(nullptr, [] {
        auto store = std::make_unique<Store>();
        auto *kv = static_cast<struct Key_Value *>(G_calloc(1, sizeof(struct Key_Value)));
        kv->index = store.release();
        return kv;
    });
}

int G_set_key_value(const char *key, const char *value, struct Key_Value *kv) {
    // A record that G_create_key_value did not make has no store to keep
    // the strings in.
    if (!key || !kv || !kv->index)
        return tovak::fail(0, "cannot store a pair: %s",
                           !key  ? "no key given"
                           : !kv ? "no list given"
                                 : "the list was not made by G_create_key_value");
    // A missing value is stored as the empty one: the list never holds a
    // null string, and an empty value is simply not written to a file.
    if (!value)
        value = "";
    return tovak::guarded(0, [&] {
        Store &store = *store_of(kv);
        uint64_t h = Index::hash(key);
        // Most keys of a file are new: the pair is packed while the slot
        // loads, and the space is given back when the key turns out to be
        // there already.
        store.index.prefetch(h);
        PairText text = pack(store, key, value);
        int at = store.index.position_of(key, h, kv);
        if (at >= 0 || !make_room(kv)) {
            store.untake(text.bytes);
            if (at < 0)
                return tovak::fail(0, "cannot store key <%s>: the list is full", key);
            set_value_at(kv, store, at, value);
            return 1;
        }
        kv->keys[kv->count] = text.key;
        kv->values[kv->count] = text.value;
        store.own_value.push_back(false);
        store.index.add(h, kv->count);
        ++kv->count;
        return 1;
    });
}

const char *G_find_key_value(const char *key, const struct Key_Value *kv) {
    if (!key || !kv)
        return tovak::set_reason("no %s given to the key lookup", key ? "list" : "key"), nullptr;
    if (const Store *store = store_of(kv)) {
        int at = store->index.position_of(key, Index::hash(key), kv);
        if (at >= 0)
            return kv->values[at];
    } else {
        for (int i = 0; i < kv->count; ++i)
            if (std::strcmp(kv->keys[i], key) == 0)
                return kv->values[i];
    }
    tovak::set_reason("key <%s> not in the list", key);
    return nullptr;
}

int G_free_key_value(struct Key_Value *kv) {
    if (!kv)
        return 0;
    if (Store *store = store_of(kv)) {
        for (int i = 0; i < kv->count; ++i)
            if (store->own_value[i])
                G_free(kv->values[i]);
        delete store;
    }
    G_free(kv->keys);
    G_free(kv->values);
    G_free(kv);
    return 0;
}

}  // extern "C"
