// Arbitrary bytes as a key/value stream.  Every list that the reader gives
// must write back without a refused pair and read back as the same pairs
// (less those with empty values, which are never written).  Only "\n" ends
// a line, so no key or value holds one, and there are never more pairs
// than lines: a carriage return never invents a line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gis.h"
#include "memstream.hpp"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs_of(const struct Key_Value *kv, bool skip_empty) {
    Pairs p;
    for (int i = 0; i < kv->count; ++i)
        if (!skip_empty || kv->values[i][0] != '\0')
            p.emplace_back(kv->keys[i], kv->values[i]);
    return p;
}

struct Key_Value *read_bytes(const void *data, size_t size) {
    if (size == 0)
        return G_create_key_value();
    tovak::testing::TextReader in(std::string(static_cast<const char *>(data), size));
    return G_fread_key_value(in.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    struct Key_Value *kv = read_bytes(data, size);
    if (!kv)
        std::abort();
    for (int i = 0; i < kv->count; ++i)
        if (G_find_key_value(kv->keys[i], kv) != kv->values[i])
            std::abort();
    const auto *bytes = reinterpret_cast<const char *>(data);
    const size_t lines = size == 0 ? 0 : std::count(bytes, bytes + size, '\n') + 1;
    if (static_cast<size_t>(kv->count) > lines)
        std::abort();
    for (int i = 0; i < kv->count; ++i)
        if (std::strchr(kv->keys[i], '\n') || std::strchr(kv->values[i], '\n'))
            std::abort();

    int written = -1;
    const std::string text =
        tovak::testing::text_written([&](std::FILE *out) { written = G_fwrite_key_value(out, kv); });
    if (written != 0)
        std::abort();

    struct Key_Value *again = read_bytes(text.data(), text.size());
    if (!again || pairs_of(again, false) != pairs_of(kv, true))
        std::abort();
    G_free_key_value(again);
    G_free_key_value(kv);
    return 0;
}
