// The start of a raster data file: a header of a map's rows, or a reclass
// record naming the base map.  Whatever the bytes, the parser gives a
// sound header, two legal names that fit their buffers, or "bad".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal.hpp"
#include "raster.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using tovak::raster::DataKind;
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    DataKind k = tovak::raster::parse_data_start(bytes);
    switch (k.kind) {
    case DataKind::data:
        if (!tovak::raster::valid_type(k.head.type) || k.head.rows <= 0 || k.head.cols <= 0)
            std::abort();
        break;
    case DataKind::reclass:
        if (k.name.size() >= GNAME_MAX || k.mapset.size() >= GMAPSET_MAX ||
            !tovak::is_legal_file_name(k.name) || !tovak::is_legal_file_name(k.mapset) ||
            tovak::raster::reclass_record(k.name, k.mapset) != bytes)
            std::abort();
        break;
    case DataKind::bad:
        break;
    }
    return 0;
}
