// key_value.hpp - private helpers shared by the key/value modules.
#ifndef TOVAK_KEY_VALUE_HPP
#define TOVAK_KEY_VALUE_HPP

#include <cstdio>

#include "gis.h"

namespace tovak {

// Starts loading the part of kv's index where key will be searched, so that
// a caller with other work to do (the reader, with the next line) does not
// wait for it in G_set_key_value.  Changes nothing.
void prefetch_key(const struct Key_Value *kv, const char *key) noexcept;

// Reads an open stream to its end as G_read_key_value_file reads its file:
// the list with status 0; null with -1 when the stream failed part-way, or
// with -2 when the list could not be built.  The stream stays open.
struct Key_Value *read_key_value_stream(std::FILE *fp, int &status);

}  // namespace tovak

#endif  // TOVAK_KEY_VALUE_HPP
