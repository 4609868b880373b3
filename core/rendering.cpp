/*
 * Turns format names, file names and roles into the values and keys the renderings use, and holds
 * a tree's text until it can join the report. Text written to a TreeText passes through its sink
 * to keep(), which fills the spill first and memory after it. pass_to() then replays the two in
 * that order, so the report gets the text as it was written.
 */
#include "rendering.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#endif

#include "ascii.h"

namespace dravenor {

bool parse_report_format(std::string_view name, ReportFormat& format) {
  if (name == "text") {
    format = ReportFormat::kText;
  } else if (name == "html") {
    format = ReportFormat::kHtml;
  } else if (name == "json") {
    format = ReportFormat::kJson;
  } else {
    return false;
  }
  return true;
}

ReportFormat format_for_path(std::string_view path) {
  if (ends_with_ignoring_ascii_case(path, ".html") || ends_with_ignoring_ascii_case(path, ".htm")) {
    return ReportFormat::kHtml;
  }
  if (ends_with_ignoring_ascii_case(path, ".json")) return ReportFormat::kJson;
  return ReportFormat::kText;
}

const char* role_key(Role role) {
  // Indexed by the role's number, so the order must match the Role values.
  static const char* const kKeys[4] = {"player", "lho", "partner", "rho"};
  return role >= 0 && role < 4 ? kKeys[role] : "";
}

namespace {

#ifndef _WIN32
// A temporary file of the C library's (made where no other user can open it, and gone when it
// is closed), written and read through its descriptor.
class TemporaryFile : public TreeSpill {
 public:
  // `f` must not be null. The stream only owns the file; reads and writes go straight to the
  // descriptor, past its buffer.
  explicit TemporaryFile(std::FILE* f) : f_(f), fd_(fileno(f)) {}
  ~TemporaryFile() override { std::fclose(f_); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::size_t append(std::string_view bytes) override {
    std::size_t taken = 0;
    while (taken < bytes.size()) {
      // A write may take only part of the bytes, so the loop goes on from there; an interrupted
      // call is retried.
      const ssize_t n = ::write(fd_, bytes.data() + taken, bytes.size() - taken);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      taken += static_cast<std::size_t>(n);
    }
    return taken;
  }

  bool read(std::uint64_t offset, char* to, std::size_t size) override {
    while (size > 0) {
      // Reads at an explicit offset, leaving the position where append() writes untouched.
      // Reaching the end early counts as failure.
      const ssize_t n = ::pread(fd_, to, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      to += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  std::FILE* f_;
  int fd_;
};
#endif

}  // namespace

std::unique_ptr<TreeSpill> temporary_tree_spill() {
#ifdef _WIN32
  return nullptr;
#else
  std::FILE* f = std::tmpfile();
  if (!f) return nullptr;
  return std::make_unique<TemporaryFile>(f);
#endif
}

std::unique_ptr<TreeText> waiting_text(std::size_t boards) {
  if (boards <= kMostBoardsTreesApart) return std::make_unique<TreeText>();
  return waiting_file_text();
}

std::unique_ptr<TreeText> waiting_file_text() {
  std::unique_ptr<TreeSpill> spill = temporary_tree_spill();
  if (!spill) return nullptr;
  return std::make_unique<TreeText>(std::move(spill));
}

// out_ keeps a reference to sink_, and sink_ captures `this`, so the object must stay where it was
// built.
TreeText::TreeText(std::unique_ptr<TreeSpill> spill)
    : spill_(std::move(spill)),
      sink_([this](std::string_view piece) { keep(piece); }),
      out_(sink_) {}

void TreeText::keep(std::string_view piece) {
  // Once a piece waits in memory the spill gets no more, or later text would be replayed before
  // it.
  if (spill_ && pieces_.empty()) {
    const std::size_t taken = spill_->append(piece);
    spilled_ += taken;
    piece.remove_prefix(std::min(taken, piece.size()));
  }
  // Once the spill has failed to take a piece whole, the rest waits in memory, in order after it.
  if (!piece.empty()) pieces_.emplace_back(piece);
}

void TreeText::pass_to(ReportOutput& report) {
  // The last text, short of a full piece, must reach keep() before the spill is read.
  out_.flush();
  if (spill_ && spilled_ > 0) {
    std::string buffer(ReportOutput::kPieceSize, '\0');
    for (std::uint64_t at = 0; at < spilled_;) {
      // The last read is shorter: 150000 bytes go as 65536, 65536 and 18928.
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(spilled_ - at, buffer.size()));
      if (!spill_->read(at, buffer.data(), size)) throw TreeTextLost();
      report.pass_on(std::string_view(buffer.data(), size));
      at += size;
    }
  }
  spill_.reset();
  spilled_ = 0;
  for (std::string& piece : pieces_) {
    report.pass_on(piece);
    // Swapping frees each piece's memory at once, which clearing the string need not do.
    std::string().swap(piece);
  }
  pieces_.clear();
}

}  // namespace dravenor
