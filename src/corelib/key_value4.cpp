// key_value4: one key set in, or looked up from, a key/value file.  Both
// read the whole file into a list, which they release before returning.
#include <cstring>

#include "gis.h"
#include "internal.hpp"

extern "C" {

int G_update_key_value_file(const char *file, const char *key, const char *value) {
    int stat;
    struct Key_Value *kv = G_read_key_value_file(file, &stat);
    if (stat != 0)
        return stat;
    if (!G_set_key_value(key, value, kv)) {
        tovak::prefix_reason("cannot update <%s>", file);
        G_free_key_value(kv);
        return -2;
    }
    G_write_key_value_file(file, kv, &stat);
    G_free_key_value(kv);
    return stat;
}

int G_lookup_key_value_from_file(const char *file, const char *key, char value[], int n) {
    // With n below 1 (or no buffer) there is not even room for the
    // terminator: nothing is copied, and the result is still the one the
    // file gives.
    bool copy = value != nullptr && n >= 1;
    if (copy)
        value[0] = '\0';
    int stat;
    struct Key_Value *kv = G_read_key_value_file(file, &stat);
    if (stat != 0)
        return stat;
    int result = 0;
    if (const char *v = G_find_key_value(key, kv)) {
        if (copy) {
            // All n bytes are written (NUL padding), and a longer value is
            // cut to n-1 characters so that the buffer stays terminated.
            std::strncpy(value, v, static_cast<size_t>(n));
            value[n - 1] = '\0';
        }
        result = 1;
    } else {
        tovak::set_reason("key <%s> not found in <%s>", key ? key : "", file);
    }
    G_free_key_value(kv);
    return result;
}

}  // extern "C"
