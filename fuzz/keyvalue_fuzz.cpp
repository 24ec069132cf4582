// Arbitrary bytes as a key/value stream.  Every list that the reader gives
// must write back without a refused pair and read back as the same pairs
// (less those with empty values, which are never written).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gis.h"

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
    std::FILE *fp = fmemopen(const_cast<void *>(data), size, "r");
    if (!fp)
        std::abort();
    struct Key_Value *kv = G_fread_key_value(fp);
    std::fclose(fp);
    return kv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    struct Key_Value *kv = read_bytes(data, size);
    if (!kv)
        std::abort();
    for (int i = 0; i < kv->count; ++i)
        if (G_find_key_value(kv->keys[i], kv) != kv->values[i])
            std::abort();

    char *text = nullptr;
    size_t length = 0;
    std::FILE *out = open_memstream(&text, &length);
    int written = G_fwrite_key_value(out, kv);
    std::fclose(out);
    if (written != 0)
        std::abort();

    struct Key_Value *again = read_bytes(text, length);
    if (!again || pairs_of(again, false) != pairs_of(kv, true))
        std::abort();
    std::free(text);
    G_free_key_value(again);
    G_free_key_value(kv);
    return 0;
}
