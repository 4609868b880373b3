// What the renderings of a report share: the formats, the facts a heading shows, and the text on
// its way out in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board_set.h"
#include "file_system.h"
#include "records.h"

namespace dravenor {

enum class ReportFormat { kText, kHtml, kJson };

// "text", "html" or "json"; false for any other name.
bool parse_report_format(std::string_view name, ReportFormat& format);

// The format a report file's name asks for: ".html" or ".htm" HTML, ".json" JSON (letters in
// any case), anything else text.
ReportFormat format_for_path(std::string_view path);

// The names the HTML and JSON renderings give the roles: "player", "lho", "partner", "rho".
const char* role_key(Role role);

// What a report says about itself, besides its figures.
struct ReportHeading {
  Players players;
  std::string lin_dir;  // the folder read, as absolute as the platform can tell
  FileCounts files;
  std::size_t boards_counted = 0;
  bool against_par = false;            // the run scored boards against par (score_vs_par)
  std::size_t boards_against_par = 0;  // of the boards counted, those scored against par
  std::vector<SkippedFile> skipped;
  std::vector<FileOutcome> not_counted;  // the files read that brought no board, and why
  std::string made_at;                   // when the report was made, as it is shown
  std::uint32_t min_boards = 1;          // the HTML tree leaves out nodes of fewer boards
};

// The report on its way out: appended to in small steps and handed to the sink in pieces of
// about kPieceSize bytes, so that the text is never held whole.
class ReportOutput {
 public:
  static constexpr std::size_t kPieceSize = 64 * 1024;

  explicit ReportOutput(const TextSink& sink) : sink_(sink) {}

  std::string& text() { return text_; }
  ReportOutput& operator+=(std::string_view piece) {
    text_ += piece;
    return *this;
  }
  // Hands the text on once it is a piece's worth.
  void flush_if_full() {
    if (text_.size() >= kPieceSize) flush();
  }
  // Hands on whatever is left.
  void flush() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }
  // Hands on what is left, then `more` as it stands.
  void pass_on(std::string_view more) {
    flush();
    if (!more.empty()) sink_(more);
  }

 private:
  std::string text_;
  const TextSink& sink_;
};

// The HTML and JSON reports write their trees apart (FigureSink::tree_writer), each tree that
// waits to join in a temporary file (tree_writer_in_file). Where none can be made it is held in
// memory up to this many boards: at 100 000 boards that took a tenth off their time for 4.5 MB
// more, but a tree waiting whole in memory would take them past a quarter of a million-board
// folder's size. Above it the tree is then not written apart.
inline constexpr std::size_t kMostBoardsTreesApart = 300000;

// A tree's text that could not be read back from its temporary file.
class TreeTextLost : public std::runtime_error {
 public:
  TreeTextLost() : std::runtime_error("a tree written apart could not be read back") {}
};

// Where a tree written apart waits outside memory: a temporary file (or, in tests, a stand-in).
class TreeSpill {
 public:
  virtual ~TreeSpill() = default;
  // Appends `bytes`; how many of them the file took (fewer when the disk is full, say).
  virtual std::size_t append(std::string_view bytes) = 0;
  // Reads `size` bytes from `offset` into `to`; false when they cannot all be read.
  virtual bool read(std::uint64_t offset, char* to, std::size_t size) = 0;
};

// A new temporary file for a tree, gone when it is let go; null where none can be made (and on
// Windows, where the C library makes them in the drive's root).
std::unique_ptr<TreeSpill> temporary_tree_spill();

// The text of an auction tree written on a thread of its own: kept, in the pieces it was handed
// on in, until it joins the report after the trees before it. Kept in memory, or in a spill;
// what the spill cannot take (the disk being full) is kept in memory after what it took.
class TreeText {
 public:
  explicit TreeText(std::unique_ptr<TreeSpill> spill = nullptr);
  TreeText(const TreeText&) = delete;
  TreeText& operator=(const TreeText&) = delete;

  ReportOutput& out() { return out_; }
  // Hands everything written to out() on to `report`, and lets it go. Throws TreeTextLost when
  // the spill could not be read back whole (a part of the tree may have been handed on).
  void pass_to(ReportOutput& report);

 private:
  void keep(std::string_view piece);

  std::unique_ptr<TreeSpill> spill_;
  std::uint64_t spilled_ = 0;  // the bytes the spill holds, before the pieces
  std::vector<std::string> pieces_;
  TextSink sink_;
  ReportOutput out_;
};

// A text to be written on a thread of its own for a run of `boards` boards, which waits to join
// the report as a tree written apart does: in memory up to kMostBoardsTreesApart boards, above
// that in a temporary file; null where none can be made (the text is then not written apart).
std::unique_ptr<TreeText> waiting_text(std::size_t boards);
// The same text waiting in a temporary file whatever the run's size; null where none can be made.
std::unique_ptr<TreeText> waiting_file_text();

}  // namespace dravenor
