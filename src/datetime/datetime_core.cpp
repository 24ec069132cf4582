// datetime_core: the core of the date/time library (filled in by its own
// change; the library exists from the start so that it installs and links).
namespace tovak::datetime {
int core_version() { return 1; }
}  // namespace tovak::datetime
