// Reads one LIN file's bytes and writes the whole report over them, for the player of the
// examples and for the first name the file itself lists, and once more as a team match. Besides
// the sanitizers' checks: a failure names the file, the calls the reader finds are those of the
// plain field-by-field reading, the JSON rendering is a valid document, and in the HTML
// rendering the name is only text. Then it reads the file with its board records (as the HTML
// and JSON reports and the board export read it) and checks them and the export.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer.h"
#include "board_export.h"
#include "folder_run.h"
#include "lin_fields.h"

namespace {

using dravenor::split_fields;

class DropNotices : public dravenor::Notifier {
 public:
  void notice(const std::string&, const std::string&) override {}
};

void check(bool promise) {
  if (!promise) __builtin_trap();
}

// True when `check(line, fields, h)` holds for every board line of an IMP pairs text as a plain
// reading finds them: lines split whole, board h's line the (h + 1)-th `qx` line, for a board
// that the results have named by then.
template <typename Check>
bool every_board_line(std::string_view text, Check check) {
  std::size_t boards = 0, k = 0;
  for (std::size_t pos = 0, end; pos < text.size(); pos = end + 1) {
    end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> fields = split_fields(line, "|");
    if (fields.empty() || fields[0].size() != 2) continue;
    const std::string_view value = fields.size() > 1 ? fields[1] : std::string_view();
    if (fields[0] == "vg" && split_fields(value, ",")[1] != "IMP Pairs") break;
    if (fields[0] == "rs") boards += split_fields(value, ",").size();
    if (fields[0] != "qx" || k++ >= boards) continue;
    if (!check(line, fields, k - 1)) return false;
  }
  return true;
}

// True when every board's auction holds the calls after each "mb" field from field 12 on of its
// board line.
bool same_calls_as_plain_reading(std::string_view text, const dravenor::LinFile& file) {
  return every_board_line(
      text, [&](std::string_view, const std::vector<std::string_view>& fields, std::size_t h) {
        const dravenor::Auction& auction = file.boards[h].auction;
        std::size_t n = 0;
        for (std::size_t f = 12; f + 1 < fields.size(); ++f) {
          if (fields[f] != "mb") continue;
          dravenor::Bid bid;
          dravenor::parse_bid(fields[++f], bid);
          if (n == auction.size() || !(auction[n] == bid) || auction[n].alert != bid.alert)
            return false;
          ++n;
        }
        return n == auction.size();
      });
}

// The rest of a board line after its twelve leading fields (those that are not empty), from the
// '|' after the twelfth; empty when the line has fewer.
std::string_view rest_of_board_line(std::string_view line) {
  std::size_t at = 0;
  for (int field = 0; field < 12; ++field) {
    while (at < line.size() && line[at] == '|') ++at;
    if (at == line.size()) return {};
    at = std::min(line.find('|', at), line.size());
  }
  return line.substr(at);
}

// True when `file` (read with the records and the play kept) holds for every board the
// explanations, the lead and the play of a plain reading of its board line: a tag is a field of
// its two letters between two '|'; its value the text up to the next '|'; a call's tag is any
// field "mb" and its call the next field that is not empty; an explanation explains the last
// call whose tag stands before it.
bool same_extras_as_plain_reading(std::string_view text, const dravenor::LinFile& file) {
  return every_board_line(
      text, [&](std::string_view line, const std::vector<std::string_view>& fields, std::size_t h) {
        const dravenor::BoardExtras& extras = file.extras[h];
        const std::string_view rest =
            fields.size() < 12 ? std::string_view() : rest_of_board_line(line);
        const auto whole_field = [&](std::size_t at, std::string_view tag, bool closed) {
          return at > 0 && rest[at - 1] == '|' && rest.substr(at, 2) == tag &&
                 (at + 2 == rest.size() ? !closed : rest[at + 2] == '|');
        };
        const auto value_at = [&](std::size_t from) {
          return rest.substr(from, std::min(rest.find('|', from), rest.size()) - from);
        };
        std::vector<std::size_t> call_tags;
        for (std::size_t at = 0; (at = rest.find("mb", at)) != std::string_view::npos;) {
          if (!whole_field(at, "mb", false)) {
            ++at;
            continue;
          }
          std::size_t token = at + 2;
          while (token < rest.size() && rest[token] == '|') ++token;
          if (token == rest.size()) break;
          call_tags.push_back(at);
          at = std::min(rest.find('|', token), rest.size());
        }
        std::vector<std::pair<std::uint16_t, std::string>> explanations;
        for (std::size_t at = 0; (at = rest.find("an", at)) != std::string_view::npos; ++at) {
          if (!whole_field(at, "an", true)) continue;
          const std::string_view explained = value_at(at + 3);
          const auto before = static_cast<std::size_t>(
              std::lower_bound(call_tags.begin(), call_tags.end(), at) - call_tags.begin());
          if (before == 0 || explained.empty()) continue;
          const auto call = static_cast<std::uint16_t>(before - 1);
          if (!explanations.empty() && explanations.back().first == call) {
            explanations.back().second = explained;
          } else {
            explanations.emplace_back(call, std::string(explained));
          }
        }
        std::string lead;
        std::vector<dravenor::Card> play;
        bool first = true;
        for (std::size_t at = 0; (at = rest.find("pc", at)) != std::string_view::npos; ++at) {
          if (!whole_field(at, "pc", true)) continue;
          const std::string_view card = value_at(at + 3);
          if (first) {
            first = false;
            for (const char c : card) lead += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
          }
          const dravenor::Card parsed =
              card.size() == 2 ? dravenor::parse_card(card) : dravenor::kNoCard;
          if (parsed == dravenor::kNoCard) break;
          play.push_back(parsed);
        }
        return file.boards[h].auction.size() == call_tags.size() &&
               extras.explanations == explanations && extras.lead == lead && extras.play == play;
      });
}

// The tags of an HTML page before its summary section; -1 when it has none.
std::ptrdiff_t heading_tags(const std::string& html) {
  const std::size_t summary = html.find("<section id=\"summary\">");
  if (summary == std::string::npos) return -1;
  return std::count(html.begin(), html.begin() + static_cast<std::ptrdiff_t>(summary), '<');
}

// The page of no boards for a plain name, made as report_for makes its pages.
std::string plain_heading_page() {
  DropNotices notices;
  dravenor::ReportHeading heading;
  heading.players.player = "kestrel";
  heading.made_at = "now";
  std::string html;
  dravenor::write_report(dravenor::BoardSet{}, heading, dravenor::ReportFormat::kHtml, notices,
                         [&](std::string_view piece) { html += piece; });
  return html;
}

void report_for(std::string_view text, const std::string& player) {
  dravenor::LinFile file;
  const dravenor::Status status = dravenor::read_lin(text, "x.lin", {player, "", "", ""}, file);
  check(status.ok() || (status.file() == "x.lin" && !status.message().empty()));
  if (!status.ok()) return;
  // The last line's treatment without a line feed is the reader's own rule; compare the rest.
  if (!text.empty() && text.back() == '\n') check(same_calls_as_plain_reading(text, file));
  dravenor::BoardSet boards;
  boards.add(file);
  DropNotices notices;
  dravenor::ReportHeading heading;
  heading.players.player = player;
  heading.made_at = "now";
  std::string report;
  const dravenor::TextSink collect = [&](std::string_view piece) { report += piece; };
  dravenor::write_report(boards, heading, dravenor::ReportFormat::kText, notices, collect);
  check(report.rfind("Stats for declaring:\n", 0) == 0);
  // With the records and the play kept, the same calls and the extras of the plain reading; the
  // reports and the exports that show the boards are whole.
  dravenor::ReadOptions everything;
  everything.keep_records = everything.keep_play = true;
  dravenor::LinFile kept;
  check(dravenor::read_lin(text, "x.lin", {player, "", "", ""}, kept, everything).ok());
  check(kept.boards.size() == file.boards.size());
  for (std::size_t b = 0; b < kept.boards.size(); ++b) {
    const dravenor::Auction& a = kept.boards[b].auction;
    const dravenor::Auction& plain = file.boards[b].auction;
    check(a.size() == plain.size());
    for (std::size_t c = 0; c < a.size() && c < plain.size(); ++c) {
      check(a[c] == plain[c] && a[c].alert == plain[c].alert);
    }
  }
  if (!text.empty() && text.back() == '\n') check(same_extras_as_plain_reading(text, kept));
  dravenor::BoardSet shown;
  shown.add(kept);
  for (const auto format : {dravenor::ReportFormat::kJson, dravenor::ReportFormat::kHtml}) {
    report.clear();
    dravenor::write_report(shown, heading, format, notices, collect);
    check(format != dravenor::ReportFormat::kJson || nlohmann::json::accept(report));
  }
  for (const auto format : {dravenor::ExportFormat::kCsv, dravenor::ExportFormat::kPbn}) {
    report.clear();
    dravenor::append_export(format, shown.records, report);
    check(shown.records.boards.empty() || !report.empty());
  }
  // Whatever the names and calls, the JSON rendering is one valid document.
  report.clear();
  dravenor::write_report(boards, heading, dravenor::ReportFormat::kJson, notices, collect);
  check(nlohmann::json::accept(report));
  // Whatever the name, the HTML page's heading holds the same markup as with a plain name.
  report.clear();
  dravenor::write_report(boards, heading, dravenor::ReportFormat::kHtml, notices, collect);
  static const std::ptrdiff_t plain_tags = heading_tags(plain_heading_page());
  check(heading_tags(report) == plain_tags);
}

// The first name of the first `pn|` value.
std::string first_listed_name(std::string_view text) {
  const std::size_t at = text.find("pn|");
  if (at == std::string_view::npos) return "";
  const std::string_view rest = text.substr(at + 3);
  return std::string(rest.substr(0, rest.find_first_of(",|\r\n")));
}

// The same file read as a team match where it is one: a failure names the file, every record
// has its board number, and the report and its JSON are sound.
void team_report_for(std::string_view text, const std::string& player) {
  dravenor::ReadOptions options;
  options.teams = true;
  options.keep_names = true;
  dravenor::LinFile file;
  const dravenor::Status status =
      dravenor::read_lin(text, "x.lin", {player, "", "", ""}, file, options);
  check(status.ok() || (status.file() == "x.lin" && !status.message().empty()));
  if (!status.ok() || !file.team_match) return;
  check(file.board_numbers.size() == file.boards.size() && file.names.size() == file.boards.size());
  for (const dravenor::Contract& c : file.boards) {
    check(c.imps >= -24 && c.imps <= 24 && c.imps == static_cast<float>(static_cast<int>(c.imps)));
  }
  dravenor::BoardSet boards;
  boards.add(file);
  DropNotices notices;
  dravenor::ReportHeading heading;
  heading.players.player = player;
  std::string report;
  dravenor::write_report(boards, heading, dravenor::ReportFormat::kJson, notices,
                         [&](std::string_view piece) { report += piece; });
  check(nlohmann::json::accept(report));
}

// An output that keeps what it is given.
class StringOutput : public dravenor::OutputFile {
 public:
  void write(std::string_view piece) override { text += piece; }
  dravenor::Status commit() override { return dravenor::Status::Ok(); }
  std::string text;
};

// The fields of each CSV line, read as RFC 4180 reads them; empty when a quote is left open.
std::vector<std::size_t> csv_fields_per_line(const std::string& csv) {
  std::vector<std::size_t> lines;
  std::size_t fields = 1;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        ++i;
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      ++fields;
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      lines.push_back(fields);
      fields = 1;
      ++i;
    }
  }
  if (quoted) return {};
  return lines;
}

// The file read with its records, the cards and the play kept, as the HTML and JSON reports and
// the board export read it: the same boards as the plain reading, one record a counted board,
// a sound JSON document and heading, and an export of one CSV row of 26 columns (or one PBN
// game) a record.
void records_for(std::string_view text, const std::string& player, bool teams) {
  dravenor::ReadOptions plain_options, options;
  plain_options.teams = options.teams = teams;
  options.keep_records = options.keep_play = true;
  dravenor::LinFile plain, file;
  const dravenor::Status plain_status =
      dravenor::read_lin(text, "x.lin", {player, "", "", ""}, plain, plain_options);
  const dravenor::Status status =
      dravenor::read_lin(text, "x.lin", {player, "", "", ""}, file, options);
  check(status.ok() == plain_status.ok() && status.message() == plain_status.message());
  if (!status.ok()) return;
  check(file.boards.size() == plain.boards.size());
  for (std::size_t h = 0; h < file.boards.size(); ++h) {
    const dravenor::Contract& a = file.boards[h];
    const dravenor::Contract& b = plain.boards[h];
    check(a.auction == b.auction && a.player_seat == b.player_seat && a.dealer == b.dealer &&
          a.declarer == b.declarer && a.level == b.level && a.result == b.result);
  }
  dravenor::BoardSet boards;
  boards.add(file);
  check(boards.has_records());
  DropNotices notices;
  dravenor::ReportHeading heading;
  heading.players.player = player;
  heading.made_at = "now";
  std::string report;
  dravenor::write_report(boards, heading, dravenor::ReportFormat::kJson, notices,
                         [&](std::string_view piece) { report += piece; });
  check(nlohmann::json::accept(report));
  report.clear();
  dravenor::write_report(boards, heading, dravenor::ReportFormat::kHtml, notices,
                         [&](std::string_view piece) { report += piece; });
  static const std::ptrdiff_t plain_tags = heading_tags(plain_heading_page());
  check(heading_tags(report) == plain_tags);
  StringOutput csv, pbn;
  dravenor::BoardExport(dravenor::ExportFormat::kCsv, csv).add(boards.records);
  dravenor::BoardExport(dravenor::ExportFormat::kPbn, pbn).add(boards.records);
  const std::vector<std::size_t> lines = csv_fields_per_line(csv.text);
  check(lines.size() == boards.records.boards.size() + 1);
  for (const std::size_t fields : lines) check(fields == dravenor::kBoardColumns.size());
  std::size_t games = 0;
  for (std::size_t at = pbn.text.find("\r\n[Event "); at != std::string::npos;
       at = pbn.text.find("\r\n[Event ", at + 1)) {
    ++games;
  }
  check(games == boards.records.boards.size());
}

// The same file read to be scored against par: a failure names the file, and every board of a
// file counted so that the counted boards keep has a valid deal, a dealer and a result.
void against_par_for(std::string_view text, const std::string& player) {
  dravenor::ReadOptions options;
  options.score_vs_par = options.keep_records = true;
  dravenor::LinFile file;
  const dravenor::Status status =
      dravenor::read_lin(text, "x.lin", {player, "", "", ""}, file, options);
  check(status.ok() || (status.file() == "x.lin" && !status.message().empty()));
  if (!status.ok() || !file.against_par) return;
  check(!file.imp_pairs && !file.team_match);
  dravenor::BoardSet boards;
  boards.add(file);
  check(boards.has_records());
  for (const dravenor::BoardRecord& r : boards.records.boards) {
    check(r.deal_valid() && r.dealer >= 0 && r.dealer <= 3);
    check(r.result.kind == dravenor::TableResult::Kind::kPassedOut ||
          (r.result.is_contract() && r.result.tricks >= 0 && r.result.tricks <= 13));
    check(r.flags & dravenor::BoardRecord::kAgainstPar);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string listed = first_listed_name(text);
  const bool other = !listed.empty() && listed != "kestrel";
  report_for(text, "kestrel");
  if (other) report_for(text, listed);
  team_report_for(text, other ? listed : "kestrel");
  against_par_for(text, other ? listed : "kestrel");
  records_for(text, other ? listed : "kestrel", false);
  records_for(text, other ? listed : "kestrel", true);
  return 0;
}
