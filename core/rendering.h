// What the renderings of a report share: the formats, the facts a heading shows, and the text on
// its way out in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The HTML and JSON reports write their trees apart (FigureSink::tree_writer) up to this many
// boards: at 100 000 boards that took a tenth off their time for 4.5 MB more, but a tree waiting
// whole would take them past a quarter of a million-board folder's size.
inline constexpr std::size_t kMostBoardsTreesApart = 300000;

// The text of an auction tree written on a thread of its own: kept, in the pieces it was handed
// on in, until it joins the report after the trees before it.
class TreeText {
 public:
  TreeText()
      : sink_([this](std::string_view piece) { pieces_.emplace_back(piece); }), out_(sink_) {}
  TreeText(const TreeText&) = delete;
  TreeText& operator=(const TreeText&) = delete;

  ReportOutput& out() { return out_; }
  // Hands everything written to out() on to `report`, and lets it go.
  void pass_to(ReportOutput& report) {
    out_.flush();
    for (std::string& piece : pieces_) {
      report.pass_on(piece);
      std::string().swap(piece);
    }
    pieces_.clear();
  }

 private:
  std::vector<std::string> pieces_;
  TextSink sink_;
  ReportOutput out_;
};

}  // namespace dravenor
