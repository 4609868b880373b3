/*
 * Gives the program its contact with the file system: listing a folder's LIN files, reading one
 * whole, and writing output through a temporary file. Failures come back as a Status holding the
 * path rather than as exceptions from the library calls, which are given error codes. Output has
 * one real path: replace_file hands its text to stream_to_file as a single piece, and
 * write_and_close settles whether the bytes arrived before the rename.
 */
#include "platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace dravenor {

namespace fs = std::filesystem;

// The generic text "Error" gives way to the title, and an empty or "ERROR" title is dropped;
// otherwise both show, so "Bad call" with "Board 3" gives "Bad call (Board 3)".
std::string describe_notice(const std::string& text, const std::string& title) {
  if (text == "Error") return title;
  if (title.empty() || title == "ERROR") return text;
  return text + " (" + title + ")";
}

void SystemPlatform::notice(const std::string&, const std::string&) {}

namespace {

// Folds ASCII letters by hand, so the locale plays no part: "A.LIN" and a bare ".lin" both match.
bool has_lin_suffix(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string_view tail(name.data() + name.size() - 4, 4);
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'l' && lower(tail[2]) == 'i' && lower(tail[3]) == 'n';
}

// A dangling link is kept so that reading it fails with a message naming it, instead of the
// file silently dropping out of the report.
bool is_candidate(const fs::directory_entry& entry) {
  // The entry's type comes with the listing; only links need a look at what they name.
  std::error_code ec;
  if (!entry.is_symlink(ec)) return !ec && entry.is_regular_file(ec);
  const fs::file_status target = entry.status(ec);
  // A link whose target cannot be examined is kept too, not just one whose target is absent.
  if (ec || target.type() == fs::file_type::not_found) return true;
  return fs::is_regular_file(target);
}

// The seed is drawn once per process and the counter shifts it on each call, so threads need no
// lock. Two names may still clash; the exclusive open in stream_to_file catches that.
std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::mt19937 gen(seed + counter.fetch_add(1));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(gen()));
  return buf;
}

}  // namespace

// Appends bare file names, without the folder, in whatever order the directory yields them;
// `names` is not cleared, and keeps what was found before a failure.
Status SystemPlatform::list_lin_files(const std::string& folder, std::vector<std::string>& names) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return Status::Error(Status::Code::kIoError, folder, kCannotReadFolder,
                               std::string(kCannotReadFolder) + "\n\n" + folder, "ERROR");
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (has_lin_suffix(name) && is_candidate(*it)) names.push_back(std::move(name));
  }
  // A failed increment also ends the loop, so without this test a partial listing would pass for a
  // full one.
  if (ec) return Status::Error(Status::Code::kIoError, folder, kCannotReadFolder,
                               std::string(kCannotReadFolder) + "\n\n" + folder, "ERROR");
  return Status::Ok();
}

Status SystemPlatform::read_file(const std::string& path, std::string& contents) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    contents.clear();
    return Status::Error(Status::Code::kIoError, path, kCannotReadLin,
                         std::string(kCannotReadLin) + "\n\n" + path, "ERROR");
  }
  // Unbuffered, so that the bytes go straight into `contents`. Hand-record files are small: the
  // buffer keeps the size it grew to (growing zero-fills it), at least 16 KiB, and doubles for
  // the rare large file.
  std::setvbuf(f, nullptr, _IONBF, 0);
  std::size_t used = 0;
  contents.resize(std::max<std::size_t>(contents.capacity(), 16 * 1024));
  for (;;) {
    const std::size_t got = std::fread(contents.data() + used, 1, contents.size() - used, f);
    used += got;
    // A short read means the end or an error, which ferror tells apart below. A file that exactly
    // fills 16 KiB doubles the buffer and ends on a read of 0 bytes.
    if (used < contents.size()) break;
    contents.resize(contents.size() * 2);
  }
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  contents.resize(used);
  if (bad) {
    contents.clear();
    return Status::Error(Status::Code::kIoError, path, kCannotReadLin,
                         std::string(kCannotReadLin) + "\n\n" + path, "ERROR");
  }
  return Status::Ok();
}

// Each call stands left of `&& ok`, so it runs even after an earlier failure and the file is
// closed in every case.
bool write_and_close(std::FILE* f, std::string_view contents) {
  bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::ferror(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// Gathers all pieces in memory for replace_file. SystemPlatform's override must not fall back on
// this, since its replace_file calls stream_to_file again.
Status Platform::stream_to_file(const std::string& path,
                                const std::function<void(const TextSink&)>& produce) {
  std::string contents;
  produce([&](std::string_view piece) { contents += piece; });
  return replace_file(path, contents);
}

Status SystemPlatform::replace_file(const std::string& path, std::string_view contents) {
  return stream_to_file(path, [&](const TextSink& sink) { sink(contents); });
}

Status SystemPlatform::stream_to_file(const std::string& path,
                                      const std::function<void(const TextSink&)>& produce) {
  const fs::path target(path);
  std::error_code ec;
  const auto cannot_open = [&] {
    return Status::Error(Status::Code::kIoError, path, kCannotOpenOutput);
  };
  if (path.empty() || fs::is_directory(target, ec) || !target.has_filename()) return cannot_open();
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  // The text goes to a new file beside the target and replaces it only when complete, so an
  // earlier file survives every failure.
  fs::path temp;
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-";
    name += unique_suffix();
    temp = folder / name;
    // The "x" makes the open fail if the name exists, so another writer's temporary file is not
    // overwritten; a new suffix is then tried, up to 16 times while the folder exists.
    f = std::fopen(temp.string().c_str(), "wbx");
    if (!f && !fs::is_directory(folder, ec)) break;
  }
  if (!f) return cannot_open();
  bool written = true;
  produce([&](std::string_view piece) {
    // After one short write the later pieces are skipped, though `produce` still runs to its end.
    written = written && std::fwrite(piece.data(), 1, piece.size(), f) == piece.size();
  });
  // Closing comes first in the test, so the file is closed before it is removed or renamed.
  if (!write_and_close(f, {}) || !written) {
    fs::remove(temp, ec);
    return Status::Error(Status::Code::kIoError, path, kCannotWriteOutput);
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return cannot_open();
  }
  return Status::Ok();
}

}  // namespace dravenor
