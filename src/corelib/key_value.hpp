// key_value.hpp - private helpers shared by the key/value modules.
#ifndef TOVAK_KEY_VALUE_HPP
#define TOVAK_KEY_VALUE_HPP

#include "gis.h"

namespace tovak {

// Starts loading the part of kv's index where key will be searched, so that
// a caller with other work to do (the reader, with the next line) does not
// wait for it in G_set_key_value.  Changes nothing.
void prefetch_key(const struct Key_Value *kv, const char *key) noexcept;

}  // namespace tovak

#endif  // TOVAK_KEY_VALUE_HPP
