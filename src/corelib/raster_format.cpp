// raster_format: the bytes of a raster data file - its start, the reclass
// record, and the codec of compressed rows (a predictor, then zstd).
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "getl.hpp"
#include "names.hpp"
#include "raster.hpp"
#include "values.hpp"

namespace tovak::raster {

namespace {

constexpr std::string_view reclass_tag = "reclass";
// Fast enough that writing a compressed map costs little more than
// writing it plain, and smaller than the usual deflate files.
constexpr int zstd_level = 1;

// --- little-endian numbers -------------------------------------------

template <class T>
T swapped(T v) noexcept {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (std::size_t i = 0; i < sizeof v / 2; ++i)
        std::swap(b[i], b[sizeof v - 1 - i]);
    std::memcpy(&v, b, sizeof v);
    return v;
}

template <class T>
T get_le(const char *p) noexcept {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native != std::endian::little)
        v = swapped(v);
    return v;
}

template <class T>
void put_le(std::string &s, T v) {
    if constexpr (std::endian::native != std::endian::little)
        v = swapped(v);
    s.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// Takes the next line off s (lines end as getl.hpp says), or false when
// no "\n" ends one.
bool next_line(std::string_view &s, std::string_view &line) {
    auto nl = s.find('\n');
    if (nl == std::string_view::npos)
        return false;
    line = line_text(s.substr(0, nl));
    s.remove_prefix(nl + 1);
    return true;
}

// Takes the next line, which must be prefix and a legal name shorter than
// max, and keeps the name in out.
bool take_line(std::string_view &s, std::string_view prefix, std::string &out, std::size_t max) {
    std::string_view v;
    if (!next_line(s, v) || v.substr(0, prefix.size()) != prefix)
        return false;
    v.remove_prefix(prefix.size());
    if (v.size() >= max || !is_legal_file_name(v))
        return false;
    out.assign(v);
    return true;
}

// The whole file must be addressable with a 64-bit offset.
bool addressable(int rows, int cols, int type) noexcept {
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) / 16;
    return rows > 0 && cols > 0 &&
           static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) * type_bytes(type) <
               limit;
}

DataKind parse_first(std::string_view bytes) {
    DataKind k;
    if (bytes.size() < first_head_bytes)
        return k;
    std::int32_t f[3];
    std::memcpy(f, bytes.data() + 4, sizeof f);  // the writer's own byte order
    if (!valid_type(f[0]) || !addressable(f[1], f[2], f[0]))
        return k;
    k.head.version = 1;
    k.head.type = f[0];
    k.head.rows = f[1];
    k.head.cols = f[2];
    k.head.rows_at = first_head_bytes;
    k.kind = DataKind::data;
    return k;
}

std::size_t padded(std::size_t n) noexcept { return (n + 7) / 8 * 8; }

DataKind parse_map(std::string_view bytes) {
    DataKind k;
    if (bytes.size() < map_head_bytes)
        return k;
    const char *p = bytes.data();
    DataHead &h = k.head;
    const auto version = get_le<std::uint32_t>(p + 4);
    h.version = 2;
    h.type = get_le<std::int32_t>(p + 8);
    h.rows = get_le<std::int32_t>(p + 12);
    h.cols = get_le<std::int32_t>(p + 16);
    const auto codec = get_le<std::uint32_t>(p + 20);
    const auto range = get_le<std::uint32_t>(p + 24);
    const auto text_bytes = get_le<std::uint32_t>(p + 28);
    h.min = get_le<double>(p + 32);
    h.max = get_le<double>(p + 40);
    h.replaced = get_le<std::uint64_t>(p + replaced_at);
    if (version != map_version || !valid_type(h.type) || !addressable(h.rows, h.cols, h.type) ||
        codec > 2 || range > 2 || text_bytes > max_header_text ||
        bytes.size() < map_head_bytes + text_bytes)
        return k;
    // A recorded range is two values in order; NaN would be a null.
    if (range == 1 && !(h.min <= h.max))
        return k;
    h.codec = static_cast<Codec>(codec);
    h.range = static_cast<RangeState>(range);
    h.header_text.assign(p + map_head_bytes, text_bytes);
    h.rows_at = padded(map_head_bytes + text_bytes);
    k.kind = DataKind::data;
    return k;
}

// --- the predictor ---------------------------------------------------
//
// Each value (as an unsigned integer of its size, the bits of a float
// included) is replaced by its difference from the value before it in the
// row, modulo 2^bits; then byte k of every difference (little-endian
// order) goes to plane k, the planes one after the other.  Smooth or
// patchy rows then give long runs of equal bytes in the high planes.

template <class U>
void predict(const unsigned char *row, std::size_t n, unsigned char *out) noexcept {
    U prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
        U v;
        std::memcpy(&v, row + i * sizeof(U), sizeof v);
        U d = static_cast<U>(v - prev);
        prev = v;
        for (std::size_t b = 0; b < sizeof(U); ++b)
            out[b * n + i] = static_cast<unsigned char>(d >> (8 * b));
    }
}

void predict_row(const void *row, std::size_t n, std::size_t size, unsigned char *out) noexcept {
    const auto *r = static_cast<const unsigned char *>(row);
    if (size == 4)
        predict<std::uint32_t>(r, n, out);
    else
        predict<std::uint64_t>(r, n, out);
}

// The planes of a row: the lowest k in one place (low), the rest in another
// (high), each n bytes.
template <class U>
void unpredict(const unsigned char *low, std::size_t k, const unsigned char *high, std::size_t n,
               unsigned char *row) noexcept {
    const unsigned char *plane[sizeof(U)] = {};
    for (std::size_t b = 0; b < sizeof(U); ++b)
        plane[b] = b < k ? low + b * n : high + (b - k) * n;
    // The differences put together first, in a loop of vector code, then
    // added up.
    for (std::size_t i = 0; i < n; ++i) {
        U d = 0;
        for (std::size_t b = 0; b < sizeof(U); ++b)
            d = static_cast<U>(d | static_cast<U>(static_cast<U>(plane[b][i]) << (8 * b)));
        std::memcpy(row + i * sizeof(U), &d, sizeof d);
    }
    U acc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        U d;
        std::memcpy(&d, row + i * sizeof(U), sizeof d);
        acc = static_cast<U>(acc + d);
        std::memcpy(row + i * sizeof(U), &acc, sizeof acc);
    }
}

void unpredict_row(const unsigned char *low, std::size_t k, const unsigned char *high, std::size_t n,
                   std::size_t size, void *row) noexcept {
    auto *out = static_cast<unsigned char *>(row);
    if (size == 4)
        unpredict<std::uint32_t>(low, k, high, n, out);
    else
        unpredict<std::uint64_t>(low, k, high, n, out);
}

// A plane of noise: hardly a byte equals the one before it (about 1 in 256
// for random bytes).  zstd would spend time on it and save nothing.
bool noise(const unsigned char *plane, std::size_t n) noexcept {
    std::size_t same = 0;
    for (std::size_t i = 1; i < n; ++i)
        same += plane[i] == plane[i - 1];
    return same * 16 < n;
}

// The count of low planes of noise among the planes of a row (at most
// size - 1: the highest plane always goes to zstd).
std::size_t noise_planes(const unsigned char *planes, std::size_t n, std::size_t size) noexcept {
    std::size_t k = 0;
    while (k + 1 < size && noise(planes + k * n, n))
        ++k;
    return k;
}

bool is_null_row(const unsigned char *row, RASTER_MAP_TYPE type, std::size_t n) noexcept {
    if (type == CELL_TYPE) {
        for (std::size_t i = 0; i < n; ++i) {
            CELL c;
            std::memcpy(&c, row + i * 4, 4);
            if (c != cell_null)
                return false;
        }
        return true;
    }
    // Only the null that G_set_null_value writes: other NaNs keep their bits.
    const std::size_t bytes = n * type_bytes(type);
    for (std::size_t i = 0; i < bytes; ++i)
        if (row[i] != 0xff)
            return false;
    return true;
}

}  // namespace

// --- starts of data files ------------------------------------------------

DataKind parse_data_start(std::string_view bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), map_magic, 4) == 0)
        return parse_map(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), first_magic, 4) == 0)
        return parse_first(bytes);
    DataKind k;
    std::string_view tag;
    if (!next_line(bytes, tag) || tag != reclass_tag)
        return k;
    if (take_line(bytes, "name: ", k.name, GNAME_MAX) &&
        take_line(bytes, "mapset: ", k.mapset, GMAPSET_MAX) && bytes.empty())
        k.kind = DataKind::reclass;
    return k;
}

std::string reclass_record(std::string_view name, std::string_view mapset) {
    std::string s(reclass_tag);
    s.append("\nname: ").append(name).append("\nmapset: ").append(mapset).append("\n");
    return s;
}

std::string encode_head(const DataHead &h) {
    std::string s(map_magic, sizeof map_magic);
    put_le<std::uint32_t>(s, map_version);
    put_le<std::int32_t>(s, h.type);
    put_le<std::int32_t>(s, h.rows);
    put_le<std::int32_t>(s, h.cols);
    put_le<std::uint32_t>(s, static_cast<std::uint32_t>(h.codec));
    put_le<std::uint32_t>(s, static_cast<std::uint32_t>(h.range));
    put_le<std::uint32_t>(s, static_cast<std::uint32_t>(h.header_text.size()));
    put_le<double>(s, h.min);
    put_le<double>(s, h.max);
    put_le<std::uint64_t>(s, h.replaced);
    s += h.header_text;
    s.resize(padded(s.size()), '\0');
    return s;
}

std::uint64_t text_hash(std::string_view text) noexcept {
    // 64-bit FNV-1a.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h == 0 ? 1 : h;
}

void to_little_endian(void *values, std::size_t count, std::size_t size) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        (void)values, (void)count, (void)size;
    } else {
        auto *p = static_cast<unsigned char *>(values);
        for (std::size_t i = 0; i < count; ++i, p += size)
            for (std::size_t b = 0; b < size / 2; ++b)
                std::swap(p[b], p[size - 1 - b]);
    }
}

// --- the row codec ---------------------------------------------------------

std::size_t stored_row_max(std::size_t row_bytes) noexcept {
    return 2 + ZSTD_compressBound(row_bytes);
}

RowEncoder::RowEncoder(RASTER_MAP_TYPE type, int cols)
    : type_(type), count_(static_cast<std::size_t>(cols)), row_bytes_(count_ * type_bytes(type)),
      work_(row_bytes_), out_(stored_row_max(row_bytes_)), cctx_(ZSTD_createCCtx()) {}

RowEncoder::~RowEncoder() { ZSTD_freeCCtx(static_cast<ZSTD_CCtx *>(cctx_)); }

std::string_view RowEncoder::encode(const void *row) {
    const auto *r = static_cast<const unsigned char *>(row);
    if (is_null_row(r, type_, count_)) {
        out_[0] = row_null;
        return {reinterpret_cast<const char *>(out_.data()), 1};
    }
    // The predictor works on the values as the machine holds them; its
    // planes are little-endian whatever the machine.
    predict_row(r, count_, type_bytes(type_), work_.data());
    // The low planes of floating values are mostly noise: they are stored
    // as they are, and zstd gets the planes above them.
    const std::size_t raw = noise_planes(work_.data(), count_, type_bytes(type_));
    const std::size_t raw_bytes = raw * count_;
    out_[1] = static_cast<unsigned char>(raw);
    std::memcpy(out_.data() + 2, work_.data(), raw_bytes);
    std::size_t n =
        cctx_ ? ZSTD_compressCCtx(static_cast<ZSTD_CCtx *>(cctx_), out_.data() + 2 + raw_bytes,
                                  out_.size() - 2 - raw_bytes, work_.data() + raw_bytes,
                                  row_bytes_ - raw_bytes, zstd_level)
              : 0;
    if (!cctx_ || ZSTD_isError(n))
        return {};
    n += 1 + raw_bytes;
    if (n < row_bytes_) {
        out_[0] = row_zstd;
        return {reinterpret_cast<const char *>(out_.data()), n + 1};
    }
    // Noise: the plain values take less room.
    out_[0] = row_raw;
    std::memcpy(out_.data() + 1, r, row_bytes_);
    to_little_endian(out_.data() + 1, count_, type_bytes(type_));
    return {reinterpret_cast<const char *>(out_.data()), row_bytes_ + 1};
}

bool decode_row(std::string_view stored, RASTER_MAP_TYPE type, int cols, void *dst,
                std::vector<unsigned char> &work, void *&ctx) {
    const auto count = static_cast<std::size_t>(cols);
    const std::size_t size = type_bytes(type);
    const std::size_t row_bytes = count * size;
    if (stored.empty())
        return false;
    const auto kind = static_cast<unsigned char>(stored[0]);
    stored.remove_prefix(1);
    switch (kind) {
    case row_null:
        if (!stored.empty())
            return false;
        G_set_null_value(dst, cols, type);
        return true;
    case row_raw:
        if (stored.size() != row_bytes)
            return false;
        std::memcpy(dst, stored.data(), row_bytes);
        from_little_endian(dst, count, size);
        return true;
    case row_zstd: {
        // The count of planes stored as they are, those planes, then one
        // zstd frame that must say its size, and say the rest's.
        if (stored.empty() || static_cast<unsigned char>(stored[0]) >= size)
            return false;
        const std::size_t raw_bytes = static_cast<unsigned char>(stored[0]) * count;
        stored.remove_prefix(1);
        if (stored.size() < raw_bytes)
            return false;
        const std::string_view frame = stored.substr(raw_bytes);
        if (ZSTD_getFrameContentSize(frame.data(), frame.size()) != row_bytes - raw_bytes)
            return false;
        if (!ctx)
            ctx = ZSTD_createDCtx();
        if (!ctx)
            return false;
        work.resize(row_bytes - raw_bytes);
        std::size_t n = ZSTD_decompressDCtx(static_cast<ZSTD_DCtx *>(ctx), work.data(), work.size(),
                                            frame.data(), frame.size());
        if (ZSTD_isError(n) || n != work.size())
            return false;
        unpredict_row(reinterpret_cast<const unsigned char *>(stored.data()), raw_bytes / count,
                      work.data(), count, size, dst);
        return true;
    }
    default:
        return false;
    }
}

// --- the block codec ---------------------------------------------------------

int block_rows(std::size_t row_bytes) noexcept {
    return static_cast<int>(std::clamp<std::size_t>(block_bytes / row_bytes, 1, max_block_rows));
}

std::size_t stored_block_max(std::size_t row_bytes) noexcept {
    const auto rows = static_cast<std::size_t>(block_rows(row_bytes));
    return 1 + rows + rows * row_bytes + ZSTD_compressBound(rows * row_bytes);
}

BlockEncoder::BlockEncoder(RASTER_MAP_TYPE type, int cols)
    : type_(type), count_(static_cast<std::size_t>(cols)), size_(type_bytes(type)),
      rows_(block_rows(count_ * size_)), planes_(count_ * size_), cctx_(ZSTD_createCCtx()) {}

BlockEncoder::~BlockEncoder() { ZSTD_freeCCtx(static_cast<ZSTD_CCtx *>(cctx_)); }

void BlockEncoder::add(const void *row) {
    const auto *r = static_cast<const unsigned char *>(row);
    if (is_null_row(r, type_, count_)) {
        kinds_.push_back(static_cast<char>(block_null_row));
        return;
    }
    predict_row(r, count_, size_, planes_.data());
    const std::size_t k = noise_planes(planes_.data(), count_, size_);
    kinds_.push_back(static_cast<char>(k));
    low_.append(reinterpret_cast<const char *>(planes_.data()), k * count_);
    high_.append(reinterpret_cast<const char *>(planes_.data()) + k * count_, (size_ - k) * count_);
}

std::string_view BlockEncoder::take() {
    out_.assign(1, static_cast<char>(kinds_.size()));
    out_ += kinds_;
    out_ += low_;
    bool ok = true;
    if (!high_.empty()) {
        const std::size_t at = out_.size();
        out_.resize(at + ZSTD_compressBound(high_.size()));
        const std::size_t n =
            cctx_ ? ZSTD_compressCCtx(static_cast<ZSTD_CCtx *>(cctx_), out_.data() + at,
                                      out_.size() - at, high_.data(), high_.size(), zstd_level)
                  : 0;
        ok = cctx_ && !ZSTD_isError(n);
        out_.resize(ok ? at + n : 0);
    }
    kinds_.clear();
    low_.clear();
    high_.clear();
    return ok ? std::string_view(out_) : std::string_view();
}

char *BlockDecoder::space(std::size_t n) {
    stored_.resize(n);
    return stored_.data();
}

bool BlockDecoder::load(RASTER_MAP_TYPE type, int cols) {
    const bool ok = decode(type, cols);
    if (!ok)
        rows_.clear();  // no row of a damaged block is given
    return ok;
}

bool BlockDecoder::decode(RASTER_MAP_TYPE type, int cols) {
    const auto count = static_cast<std::size_t>(cols);
    const std::size_t size = type_bytes(type);
    if (stored_.empty())
        return false;
    const auto rows = static_cast<unsigned char>(stored_[0]);
    if (rows < 1 || rows > block_rows(count * size) || stored_.size() < 1u + rows)
        return false;
    rows_.resize(rows);
    std::size_t low = 1u + rows, high = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto k = static_cast<unsigned char>(stored_[1 + r]);
        if (k != block_null_row && k >= size)
            return false;
        rows_[r] = {k, low, high};
        if (k != block_null_row) {
            low += k * count;
            high += (size - k) * count;
        }
    }
    if (low > stored_.size())
        return false;
    const std::string_view frame(stored_.data() + low, stored_.size() - low);
    if (high == 0)
        return frame.empty();
    if (ZSTD_getFrameContentSize(frame.data(), frame.size()) != high)
        return false;
    if (!ctx_)
        ctx_ = ZSTD_createDCtx();
    if (!ctx_)
        return false;
    high_.resize(high);
    const std::size_t n = ZSTD_decompressDCtx(static_cast<ZSTD_DCtx *>(ctx_), high_.data(), high,
                                              frame.data(), frame.size());
    return !ZSTD_isError(n) && n == high;
}

bool BlockDecoder::row(int pos, RASTER_MAP_TYPE type, int cols, void *dst) const {
    if (pos < 0 || static_cast<std::size_t>(pos) >= rows_.size())
        return false;
    const Row &r = rows_[static_cast<std::size_t>(pos)];
    if (r.k == block_null_row)
        G_set_null_value(dst, cols, type);
    else
        unpredict_row(reinterpret_cast<const unsigned char *>(stored_.data()) + r.low, r.k,
                      high_.data() + r.high, static_cast<std::size_t>(cols), type_bytes(type), dst);
    return true;
}

BlockDecoder::~BlockDecoder() { ZSTD_freeDCtx(static_cast<ZSTD_DCtx *>(ctx_)); }

void free_decoder(void *ctx) noexcept { ZSTD_freeDCtx(static_cast<ZSTD_DCtx *>(ctx)); }

}  // namespace tovak::raster
