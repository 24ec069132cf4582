// Fuzz target: the site list header reader.  A header that reads is written
// again and must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "P_site.h"
#include "gis.h"
#include "memstream.hpp"

namespace {

// Pointers to the six string fields of a header, so that freeing and comparing walk the same list
// and a field added here is covered by both.
char *Site_list_head::*const fields[] = {
    &Site_list_head::name, &Site_list_head::title,  &Site_list_head::desc,
    &Site_list_head::form, &Site_list_head::labels, &Site_list_head::stime,
};

// Gives the reader's status; the target treats 0 as a header that read and anything else as one to
// skip.
int read(const std::string &text, Site_list_head &head) {
    return G_site_get_head(tovak::testing::TextReader(text).get(), &head);
}

void release(Site_list_head &head) {
    for (auto f : fields)
        G_free(head.*f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    Site_list_head head;
    if (read(std::string(reinterpret_cast<const char *>(data), size), head) != 0)
        return 0;
    int written = -1;
    const std::string text =
        tovak::testing::text_written([&](FILE *out) { written = G_site_put_head(out, &head); });
    if (written != 0)
        std::abort();
    Site_list_head again;
    if (read(text, again) != 0)
        std::abort();
    // A field must be missing in both headers or hold equal text in both.
    for (auto f : fields) {
        const char *a = head.*f, *b = again.*f;
        if ((a == nullptr) != (b == nullptr) || (a && std::strcmp(a, b) != 0))
            std::abort();
    }
    // Only headers that read are released; a failed read returns before this point.
    release(head);
    release(again);
    return 0;
}
