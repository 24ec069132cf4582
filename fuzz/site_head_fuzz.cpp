// Fuzz target: the site list header reader.  A header that reads is written
// again and must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "P_site.h"
#include "gis.h"

namespace {

char *Site_list_head::*const fields[] = {
    &Site_list_head::name, &Site_list_head::title,  &Site_list_head::desc,
    &Site_list_head::form, &Site_list_head::labels, &Site_list_head::stime,
};

int read(const char *data, size_t size, Site_list_head &head) {
    std::string copy(data, size); // fmemopen wants a non-empty writable buffer
    copy += '\n';
    FILE *fp = fmemopen(copy.data(), size, "r");
    if (!fp)
        return -1;
    int status = G_site_get_head(fp, &head);
    std::fclose(fp);
    return status;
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
    if (read(reinterpret_cast<const char *>(data), size, head) != 0)
        return 0;
    char *text = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&text, &len);
    if (G_site_put_head(out, &head) != 0)
        std::abort();
    std::fclose(out);
    Site_list_head again;
    if (read(text, len, again) != 0)
        std::abort();
    for (auto f : fields) {
        const char *a = head.*f, *b = again.*f;
        if ((a == nullptr) != (b == nullptr) || (a && std::strcmp(a, b) != 0))
            std::abort();
    }
    release(head);
    release(again);
    std::free(text);
    return 0;
}
