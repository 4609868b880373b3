// The boards of a run as other bridge software reads them: every counted board's record as a
// row of named columns (the CSV export, and the boards of the JSON report's swings), or as a
// game of a PBN file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "board_set.h"
#include "file_system.h"

namespace dravenor {

// The columns of a board, in the export's order.
inline constexpr std::array<const char*, 26> kBoardColumns = {
    "file",         "board",         "room",    "dealer",      "vulnerable",     "north",
    "east",         "south",         "west",    "player_seat", "deal",           "auction",
    "contract",     "declarer",      "tricks",  "score_ns",    "imps",           "lead",
    "hcp_player",   "hcp_partner",   "hcp_lho", "hcp_rho",     "other_contract", "other_declarer",
    "other_tricks", "other_score_ns"};

// One column's value: nothing, a text (UTF-8), an integer (with, in `text`, the digits as written
// where they may differ from the number's: a board "007") or a 32-bit float.
struct ColumnValue {
  enum class Kind : std::uint8_t { kEmpty, kText, kInteger, kFloat };
  Kind kind = Kind::kEmpty;
  std::string text;
  std::int64_t integer = 0;
  float real = 0;
};

using BoardRow = std::array<ColumnValue, kBoardColumns.size()>;

// The columns a double-dummy analysis adds after the others.
inline constexpr std::array<const char*, 3> kDdColumns = {"dd_tricks", "dd_after_lead", "par_ns"};
using DdRow = std::array<ColumnValue, kDdColumns.size()>;

// The double-dummy columns of a board: each empty where the analysis has none (no valid deal,
// passed out, no lead that is a card of the opening leader's hand, no dealer).
void dd_row(const BoardDd& dd, DdRow& row);

// The row of record `index` of `records`. Names and paths are made UTF-8 (as_utf8); `deal` is
// the PBN form from North; `auction` the calls as the report names them, an alerted one followed
// by '!'; a board without a valid deal has no deal and no points.
void board_row(const BoardRecords& records, std::uint32_t index, BoardRow& row);

// The text of a value as the CSV export writes it: an integer in decimal, a float in the
// shortest form that reads back as the same float, nothing for an empty value.
std::string column_text(const ColumnValue& value);

enum class ExportFormat { kCsv, kPbn };

// The format a board export's name asks for: ".pbn" (in any letter case) PBN, anything else CSV.
ExportFormat export_format_for_path(std::string_view path);

// Appends the text of every record of `records`, in order, as the board export in `format`
// writes them (without its header). It needs nothing but the records, so that each file's are
// put into words on the thread that read it.
void append_export(ExportFormat format, const BoardRecords& records, std::string& out);

// The board export on its way out: CSV (RFC 4180, a header row, CR LF line ends, UTF-8) or PBN
// 2.1 in its export form (one game per record), written to `out` as the records come, file by
// file, so that they need not be kept.
class BoardExport {
 public:
  // Writes the header; `double_dummy` adds the CSV's kDdColumns and PBN's DoubleDummyTricks and
  // OptimumScore tags.
  BoardExport(ExportFormat format, OutputFile& out, bool double_dummy = false);
  // Writes every record of `records`, in order, with its analysis from `dd` (one a record)
  // where the export has the double-dummy columns.
  void add(const BoardRecords& records, const DdResults* dd = nullptr);
  // Writes the texts append_export made of the next runs of records, in turn.
  void write_all(std::span<const std::string_view> texts) { out_.write_all(texts); }
  ExportFormat format() const { return format_; }

 private:
  ExportFormat format_;
  bool double_dummy_;
  OutputFile& out_;
};

}  // namespace dravenor
