// raster_write: writing a new map - its data file beside the old one, then
// both files put in place so that a reader, or a crash at any point, finds
// the old map whole or the new map whole.
//
// The data file is the authority: it carries the type, the rows and
// columns, the header text written with it, the range of its cells, and
// the hash of the header text it replaces.  G_close_cell
//  1. completes the data file in its temporary file (rows, row index,
//     range, and the hash of the header now in place),
//  2. writes the new header into a temporary file of its own,
//  3. renames the data file over the old one - from here on the map is
//     the new map,
//  4. renames the header over the old one.
// A stop between 3 and 4 leaves the old header beside the new data; its
// hash marks it as stale, and readers take the grid from the data file.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "files.hpp"
#include "guard.hpp"
#include "names.hpp"
#include "raster.hpp"
#include "text.hpp"
#include "values.hpp"

namespace tovak::raster {

namespace {

// Rows are gathered into writes of about this many bytes.
constexpr std::size_t flush_bytes = std::size_t{1} << 20;

template <class T>
void widen_range(const void *row, std::size_t n, DataHead &h) noexcept {
    const auto *v = static_cast<const T *>(row);
    double lo = h.min, hi = h.max;
    bool any = h.range == RangeState::values;
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, CELL>) {
            if (v[i] == cell_null)
                continue;
        } else if (std::isnan(v[i])) {
            continue;
        }
        const auto x = static_cast<double>(v[i]);
        if (!any) {
            lo = hi = x;
            any = true;
        } else if (x < lo) {
            lo = x;
        } else if (x > hi) {
            hi = x;
        }
    }
    if (any) {
        h.range = RangeState::values;
        h.min = lo;
        h.max = hi;
    }
}

// The process id in a temporary file name ".tvk-<pid>-<n>", or 0.
pid_t writer_of(std::string_view name) {
    constexpr std::string_view prefix = ".tvk-";
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    name.remove_prefix(prefix.size());
    pid_t pid = 0;
    auto r = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (r.ec != std::errc() || r.ptr == name.data() + name.size() || *r.ptr != '-' || pid <= 0)
        return 0;
    return pid;
}

}  // namespace

MapWriter::MapWriter() = default;
MapWriter::~MapWriter() = default;

bool MapWriter::written(bool ok) {
    if (!ok)
        set_reason("cannot write raster map <%s>: data file <%s>: %s", label_.c_str(), path_.c_str(),
                   std::strerror(errno ? errno : EIO));
    return ok;
}

bool MapWriter::begin(const char *name, RASTER_MAP_TYPE type, const Cell_head &window, Codec codec) {
    name_ = name;
    label_ = qualified_name(name_, G_mapset());
    head_.version = 2;
    head_.type = type;
    head_.rows = window.rows;
    head_.cols = window.cols;
    head_.codec = codec;
    head_.range = RangeState::all_null;
    Cell_head h = window;
    h.format = static_cast<int>(type_bytes(type)) - 1;
    h.compressed = codec == Codec::none ? 0 : 1;
    head_.header_text = cell_head_text(h, true);
    row_bytes_ = static_cast<std::size_t>(window.cols) * type_bytes(type);
    const std::string start = encode_head(head_);
    head_.rows_at = start.size();
    if (codec != Codec::none) {
        if (codec == Codec::zstd)
            encoder_ = std::make_unique<RowEncoder>(type, window.cols);
        else
            blocks_ = std::make_unique<BlockEncoder>(type, window.cols);
        index_.assign(static_cast<std::size_t>(window.rows) + 1, 0);
        end_ = head_.rows_at + index_.size() * 8;
        if (blocks_) {
            places_.assign(static_cast<std::size_t>(window.rows), 0);
            end_ += places_.size();
        }
    } else {
        end_ = head_.rows_at;
    }
    sweep_element("cell");
    sweep_element("cellhd");
    tovak::KeepReason steps(true);
    path_ = new_file_path("cell", name);
    if (path_.empty() || !data_.begin(path_))
        return because("create", steps.cause("cannot make its data file in element cell"));
    fd_ = data_.fd();
    if (written(write_all(fd_, start.data(), start.size(), 0)))
        return true;
    steps.keep_new();  // the failed write is this call's own reason
    return false;
}

bool MapWriter::flush() {
    bool ok =
        write_all(fd_, pending_.data(), pending_.size(), static_cast<off_t>(end_ - pending_.size()));
    pending_.clear();
    return written(ok);
}

bool MapWriter::because(const char *verb, const std::string &cause) {
    set_reason("cannot %s raster map <%s>: %s", verb, label_.c_str(), cause.c_str());
    return false;
}

bool MapWriter::put(const void *values) {
    if (head_.type == CELL_TYPE)
        widen_range<CELL>(values, static_cast<std::size_t>(head_.cols), head_);
    else if (head_.type == FCELL_TYPE)
        widen_range<FCELL>(values, static_cast<std::size_t>(head_.cols), head_);
    else
        widen_range<DCELL>(values, static_cast<std::size_t>(head_.cols), head_);
    if (blocks_) {
        // A row is found by its block's start and its place in the block;
        // a row equal to the one before it is found where that one is.
        const auto r = static_cast<std::size_t>(rows_written++);
        if (r > 0 && std::memcmp(values, last_.data(), row_bytes_) == 0) {
            index_[r] = index_[r - 1];
            places_[r] = places_[r - 1];
            return true;
        }
        last_.assign(static_cast<const char *>(values), row_bytes_);
        index_[r] = end_;
        places_[r] = static_cast<unsigned char>(blocks_->gathered());
        blocks_->add(values);
        return blocks_->gathered() < blocks_->rows() || emit_block();
    }
    std::string_view bytes;
    if (encoder_) {
        bytes = encoder_->encode(values);
        if (bytes.empty()) {
            set_reason("cannot write raster map <%s>: row %d does not compress", label_.c_str(),
                       rows_written);
            return false;
        }
        index_[static_cast<std::size_t>(rows_written)] = end_;
        // A row stored just as the one before it takes no bytes: its start
        // is the next row's, and readers take the row before's bytes.
        if (rows_written > 0 && bytes == last_) {
            ++rows_written;
            return true;
        }
        last_.assign(bytes);
    } else {
        bytes = {static_cast<const char *>(values), row_bytes_};
    }
    const std::size_t at = pending_.size();
    pending_.append(bytes);
    if (!encoder_)
        to_little_endian(pending_.data() + at, static_cast<std::size_t>(head_.cols),
                         type_bytes(head_.type));
    end_ += bytes.size();
    ++rows_written;
    return pending_.size() < flush_bytes || flush();
}

bool MapWriter::emit_block() {
    const int first = rows_written - blocks_->gathered();
    const std::string_view bytes = blocks_->take();
    if (bytes.empty()) {
        set_reason("cannot write raster map <%s>: rows %d to %d do not compress", label_.c_str(),
                   first, rows_written - 1);
        return false;
    }
    pending_.append(bytes);
    end_ += bytes.size();
    return pending_.size() < flush_bytes || flush();
}

bool MapWriter::finish() {
    if (failed) {
        set_reason("cannot write raster map <%s>: a row was lost to a failed write", label_.c_str());
        return false;
    }
    if (rows_written < head_.rows) {
        row.resize(row_bytes_);
        G_set_null_value(row.data(), head_.cols, head_.type);
        while (rows_written < head_.rows)
            if (!put(row.data()))
                return false;
    }
    if (blocks_ && blocks_->gathered() > 0 && !emit_block())
        return false;
    if (!flush())
        return false;
    if (encoder_ || blocks_) {
        index_.back() = end_;
        to_little_endian(index_.data(), index_.size(), 8);
        if (!written(
                write_all(fd_, index_.data(), index_.size() * 8, static_cast<off_t>(head_.rows_at))))
            return false;
        if (blocks_ && !written(write_all(fd_, places_.data(), places_.size(),
                                          static_cast<off_t>(head_.rows_at + index_.size() * 8))))
            return false;
    }
    // The header in place now is the one this map replaces.
    tovak::KeepReason steps(true);
    const std::string head_path = new_file_path("cellhd", name_.c_str());
    std::string old_text;
    const bool had_header = !head_path.empty() && ::access(head_path.c_str(), F_OK) == 0;
    head_.replaced = had_header && read_small_file(head_path, max_header_text, old_text)
                         ? text_hash(old_text)
                         : 0;
    if (head_path.empty())
        return because("write", steps.cause("cannot use element cellhd"));
    const std::string start = encode_head(head_);
    if (!written(write_all(fd_, start.data(), start.size(), 0))) {
        steps.keep_new();
        return false;
    }

    fd_ = -1;
    if (install_map(name_, data_, head_.header_text, had_header))
        return true;
    return because("write", steps.cause("cannot put its files in place"));
}

bool install_map(const std::string &name, Replacement &data, std::string_view header_text,
                 bool had_header) {
    const std::string head_path = new_file_path("cellhd", name.c_str());
    Replacement header;
    if (head_path.empty() || !header.begin(head_path))
        return false;
    std::fwrite(header_text.data(), 1, header_text.size(), header.stream());
    if (!header.close() || !data.close() || !data.install())
        return false;
    // The new map is in place.
    if (header.install())
        return true;
    if (!had_header) {
        // Without a header the map cannot be found: take the data back out,
        // so that nothing of the failed map is left.
        ::unlink(file_path("cell", name.c_str(), {}).c_str());
        return false;
    }
    // The old header is recognised as stale: the map reads as the new one.
    G_warning("Unable to create header file for [%s]", name.c_str());
    return true;
}

void sweep_element(const char *element) {
    const std::string dir = mapset_path() + "/" + element;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    const pid_t self = ::getpid();
    while (const dirent *e = ::readdir(d)) {
        const pid_t pid = writer_of(e->d_name);
        // kill(pid, 0) fails with ESRCH only when no such process exists.
        if (pid > 0 && pid != self && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

void header_chosen(const char *name) {
    // Clears the hash of the replaced header in the map's data file, in
    // place: eight bytes that a reader sees either way, both of which give
    // the header written now.
    std::string path = file_path("cell", name, {});
    if (path.empty())
        return;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    char start[map_head_bytes];
    if (read_at(fd, start, sizeof start, 0) && std::memcmp(start, map_magic, 4) == 0) {
        const std::uint64_t zero = 0;
        std::uint64_t replaced;
        std::memcpy(&replaced, start + replaced_at, sizeof replaced);
        if (replaced != zero)
            write_all(fd, &zero, sizeof zero, replaced_at);
    }
    ::close(fd);
}

}  // namespace tovak::raster
