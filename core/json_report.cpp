/*
 * Builds the JSON text by hand in the report output's string, each FigureSink call appending its
 * own section. Only the separators hold the document together: begin_report opens it, the sections
 * up to the breakdowns each end with their own comma, openings opens the array of trees, and
 * end_report closes what is still open, so the calls must come in that order. Within a tree,
 * begin_node and end_node nest as the auctions do, and has_child_ decides where commas go. A tree
 * may also be written apart, by a second JsonReport with its own text, which join_tree then passes
 * into the main output.
 */
#include "json_report.h"

#include <cstring>

#include "board_export.h"
#include "format.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

// The key is written between quotes without escaping, so it must hold no quote, backslash or
// control character. Names and other free text go through append_json_string instead.
void append_key(std::string& out, const char* key) {
  out += '"';
  out += key;
  out += "\": ";
}

// A row's IMPs against par: its boards with a par and the sum.
struct ParTally {
  std::int64_t boards = 0;
  std::int64_t imps = 0;
};

// The most a row takes: some 250 bytes of keys and separators, eight numbers of at most 20
// bytes, seven floats and a call's name.
constexpr std::size_t kMostRowBytes = 250 + 8 * 20 + 7 * kMostJsonFloatBytes + 8;

// Writes at p and returns the position after the last byte, as the put_ helpers do, so that the
// calls chain.
char* put_hand(char* p, const HandTally& hand) {
  p = put_text(p, ", \"hand\": ");
  // Without boards there is no minimum, maximum or mean to give, so the value is null. That
  // differs from a run without hands, where append_row gets a null pointer and leaves the key out
  // altogether.
  if (hand.boards == 0) return put_text(p, "null");
  p = put_text(p, "{\"boards\": ");
  p = put_int(p, hand.boards);
  p = put_text(p, ", \"hcp\": {\"min\": ");
  p = put_int(p, hand.hcp_min);
  p = put_text(p, ", \"mean\": ");
  p = put_json_double(p, hand.hcp_mean());
  p = put_text(p, ", \"max\": ");
  p = put_int(p, hand.hcp_max);
  p = put_text(p, "}, \"lengths\": [");
  for (int suit = 0; suit < 4; ++suit) {
    if (suit > 0) p = put_text(p, ", ");
    p = put_json_double(p, hand.length_mean(suit));
  }
  p = put_text(p, "], \"balanced\": ");
  p = put_json_double(p, hand.balanced_share());
  *p++ = '}';
  return p;
}

// A row; with `hand`, the hands its call was made with; with `par`, its IMPs against par. It is
// put together in a buffer of its own and appended whole: some thirty pieces appended one by one
// cost more than their bytes.
void append_row(std::string& out, CallIndex call, std::int64_t boards, float imps,
                const HandTally* hand, const ParTally* par = nullptr) {
  // The put_ helpers get only the position to write at, not the end of the buffer, so a key or
  // number added to the row must also be allowed for in kMostRowBytes.
  char text[kMostRowBytes];
  char* p = put_text(text, "{\"call\": \"");
  p = put_text(p, call_name(call));
  p = put_text(p, "\", \"boards\": ");
  p = put_int(p, boards);
  p = put_text(p, ", \"imps\": ");
  p = put_json_float(p, imps);
  if (hand) p = put_hand(p, *hand);
  if (par) {
    p = put_text(p, ", \"par\": {\"boards\": ");
    p = put_int(p, par->boards);
    p = put_text(p, ", \"imps\": ");
    p = put_int(p, par->imps);
    *p++ = '}';
  }
  *p++ = '}';
  out.append(text, static_cast<std::size_t>(p - text));
}

// Every opening row is written, even one with no boards. The index serves both as the row and as
// the call named in it, so the table's arrays must be in call order. No comma or line end follows
// the closing bracket; the caller adds what comes next.
void append_table(std::string& out, const char* key, const OpeningTable& table, bool hands,
                  bool par) {
  out += "    ";
  append_key(out, key);
  out += '[';
  for (int i = 0; i < kOpeningRows; ++i) {
    out += i == 0 ? "\n      " : ",\n      ";
    const ParTally against{table.par_num[i], table.par_imps[i]};
    append_row(out, i, table.num[i], table.imps[i], hands ? &table.hands[i] : nullptr,
               par ? &against : nullptr);
  }
  out += "]";
}

void append_value(std::string& out, const ColumnValue& value) {
  switch (value.kind) {
    case ColumnValue::Kind::kText: append_json_string(out, value.text); break;
    case ColumnValue::Kind::kInteger: append_int(out, value.integer); break;
    case ColumnValue::Kind::kFloat: append_json_float(out, value.real); break;
    // A value of another kind still has its key written, so it needs a value here for the JSON to
    // stay valid.
    default: out += "null";
  }
}

// The boards, each as its export row, with its double-dummy columns where the run analysed.
void append_boards(std::string& out, const char* key, const std::vector<std::uint32_t>& boards,
                   const BoardRecords& records, const DdResults& dd) {
  out += "    ";
  append_key(out, key);
  out += '[';
  BoardRow row;
  for (std::size_t b = 0; b < boards.size(); ++b) {
    out += b == 0 ? "\n      {" : ",\n      {";
    board_row(records, boards[b], row);
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ", ";
      // Keys and values are paired by position: kBoardColumns must keep the order in which
      // board_row fills the row, and kDdColumns that of dd_row.
      append_key(out, kBoardColumns[i]);
      append_value(out, row[i]);
    }
    if (!dd.empty()) {
      DdRow extra;
      // The same index picks the record and its double-dummy result, so dd.boards must run
      // parallel to the records.
      dd_row(dd.boards[boards[b]], extra);
      for (std::size_t i = 0; i < extra.size(); ++i) {
        out += ", ";
        append_key(out, kDdColumns[i]);
        append_value(out, extra[i]);
      }
    }
    out += '}';
  }
  out += boards.empty() ? "]" : "\n    ]";
}

void append_side(std::string& out, const char* key, const SideTally& side) {
  append_key(out, key);
  out += "{\"boards\": ";
  append_int(out, side.boards);
  out += ", \"imps\": ";
  append_json_float(out, side.imps);
  out += '}';
}

// A breakdown row's tallies; with `passed_out`, the boards passed out too.
void append_breakdown(std::string& out, const BreakdownRow& row, bool passed_out) {
  append_side(out, "declaring", row.declaring);
  out += ", ";
  append_side(out, "defending", row.defending);
  if (passed_out) {
    out += ", ";
    append_side(out, "passed_out", row.passed_out);
  }
}

// Leaves the object open, without its closing brace, so that the caller can add a member of
// another shape before closing it. Rows and keys share N, so arrays of different lengths do not
// compile.
template <std::size_t N>
void append_breakdowns(std::string& out, const char* key, const BreakdownRow (&rows)[N],
                       const char* const (&keys)[N], bool passed_out) {
  out += "    ";
  append_key(out, key);
  out += '{';
  for (std::size_t i = 0; i < N; ++i) {
    out += i == 0 ? "\n      " : ",\n      ";
    append_key(out, keys[i]);
    out += '{';
    append_breakdown(out, rows[i], passed_out);
    out += '}';
  }
}

// A null `event` leaves the key out, as for partners; an event that is merely empty is still
// written, as an empty string.
void append_named(std::string& out, const char* name_key, std::string_view name,
                  const std::string_view* event, const BreakdownRow& row) {
  out += '{';
  append_key(out, name_key);
  append_json_string(out, name);
  if (event) {
    out += ", \"event\": ";
    append_json_string(out, *event);
  }
  out += ", ";
  append_breakdown(out, row, true);
  out += '}';
}

}  // namespace

void JsonReport::begin_report() {
  std::string& out = out_.text();
  const ReportHeading& h = heading_;
  out += "{\n  \"format\": \"dravenor-report\",\n  \"version\": 1,\n  \"player\": ";
  append_json_string(out, h.players.player);
  out += ",\n  \"partner\": ";
  append_json_string(out, h.players.partner);
  out += ",\n  \"opponents\": [";
  const std::vector<std::string> opponents = h.players.opponents();
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    if (i > 0) out += ", ";
    append_json_string(out, opponents[i]);
  }
  out += "],\n  \"lin_dir\": ";
  append_json_string(out, h.lin_dir);
  out += ",\n  \"files\": {\"read\": ";
  append_int(out, static_cast<std::int64_t>(h.files.read));
  out += ", \"imp_pairs\": ";
  append_int(out, static_cast<std::int64_t>(h.files.imp_pairs));
  out += ", \"team_matches\": ";
  append_int(out, static_cast<std::int64_t>(h.files.team_matches));
  out += ", \"other\": ";
  append_int(out, static_cast<std::int64_t>(h.files.other()));
  // The par counts appear only in a run against par; a reader tells the two kinds of run apart by
  // the presence of the key, not by a zero.
  if (h.against_par) {
    out += ", \"against_par\": ";
    append_int(out, static_cast<std::int64_t>(h.files.against_par));
  }
  out += ", \"not_counted\": [";
  for (std::size_t i = 0; i < h.not_counted.size(); ++i) {
    out += i == 0 ? "\n    {\"path\": " : ",\n    {\"path\": ";
    append_json_string(out, h.not_counted[i].file);
    out += ", \"reason\": ";
    append_json_string(out, h.not_counted[i].kind);
    out += '}';
  }
  // Closes the not_counted array and the files object around it. An empty list stays on one line
  // as [].
  out += h.not_counted.empty() ? "]},\n  \"boards_counted\": " : "\n  ]},\n  \"boards_counted\": ";
  append_int(out, static_cast<std::int64_t>(h.boards_counted));
  if (h.against_par) {
    out += ",\n  \"boards_against_par\": ";
    append_int(out, static_cast<std::int64_t>(h.boards_against_par));
  }
  out += ",\n  \"skipped\": [";
  for (std::size_t i = 0; i < h.skipped.size(); ++i) {
    out += i == 0 ? "\n    {\"file\": " : ",\n    {\"file\": ";
    append_json_string(out, h.skipped[i].file);
    out += ", \"message\": ";
    append_json_string(out, h.skipped[i].message);
    out += '}';
  }
  out += h.skipped.empty() ? "],\n" : "\n  ],\n";
}

void JsonReport::summary(const SummaryTallies& t) {
  std::string& out = out_.text();
  out += "  \"summary\": {";
  for (Role r = 0; r < 4; ++r) {
    out += r == 0 ? "\n    " : ",\n    ";
    append_key(out, role_key(r));
    out += "{\"boards\": ";
    append_int(out, t.num[r]);
    out += ", \"imps\": ";
    append_json_float(out, t.sum[r]);
    out += '}';
  }
  out += "\n  },\n";
}

void JsonReport::double_dummy(const DdSummary& d) {
  std::string& out = out_.text();
  // Writes one integer member, with a comma before it unless it is the first of its object:
  // count("boards", 5, true) gives "boards": 5 and a following count("tricks", -2) gives ,
  // "tricks": -2.
  const auto count = [&out](const char* key, std::int64_t n, bool first = false) {
    if (!first) out += ", ";
    append_key(out, key);
    append_int(out, n);
  };
  const auto par = [&](const DdRoleTally& t) {
    out += "\"par\": {";
    count("boards", t.par_boards, true);
    count("contract_imps", t.contract_imps);
    count("score_boards", t.score_boards);
    count("score_imps", t.score_imps);
    out += '}';
  };
  out += "  \"double_dummy\": {";
  for (Role r = 0; r < 4; ++r) {
    const DdRoleTally& t = d.role[r];
    out += r == 0 ? "\n    " : ",\n    ";
    append_key(out, role_key(r));
    out += '{';
    count("boards", t.boards, true);
    out += ", \"play\": {";
    count("boards", t.play_boards, true);
    count("tricks", t.play_tricks);
    out += "}, \"lead\": {";
    count("boards", t.lead_boards, true);
    count("tricks", t.lead_tricks);
    count("costly", t.costly_leads);
    out += "}, ";
    par(t);
    out += '}';
  }
  // A passed-out board has neither a lead nor a play, so only its count and its par figures are
  // written.
  out += ",\n    \"passed_out\": {";
  count("boards", d.passed_out.boards, true);
  out += ", ";
  par(d.passed_out);
  out += "}\n  },\n";
}

void JsonReport::swings(const Swings& swings) {
  std::string& out = out_.text();
  out += "  \"swings\": {\n";
  append_boards(out, "lost", swings.lost, g_files_.records, g_files_.dd);
  out += ",\n";
  append_boards(out, "won", swings.won, g_files_.records, g_files_.dd);
  out += "\n  },\n";
  out_.flush_if_full();
}

void JsonReport::breakdowns(const Breakdowns& d) {
  std::string& out = out_.text();
  out += "  \"breakdowns\": {\n";
  append_breakdowns(out, "contract", d.kind, kContractKindKeys, false);
  // Boards passed out have no declaring or defending side, so they join the contract object as a
  // single tally, in the object that append_breakdowns left open.
  out += ",\n      ";
  append_side(out, "passed_out", d.passed_out);
  out += "\n    },\n";
  append_breakdowns(out, "strain", d.strain, kStrainGroupKeys, false);
  out += "\n    },\n";
  append_breakdowns(out, "doubled", d.doubled, kDoubledKeys, false);
  out += "\n    },\n";
  append_breakdowns(out, "vulnerability", d.vulnerability, kVulnerableKeys, true);
  out += "\n    },\n    \"partners\": ";
  // Null says that there is no breakdown by partner; an empty array would say that there is one,
  // without rows.
  if (!d.by_partner) {
    out += "null";
  } else {
    out += '[';
    for (std::size_t i = 0; i < d.partners.size(); ++i) {
      out += i == 0 ? "\n      " : ",\n      ";
      append_named(out, "name", d.partners[i].name, nullptr, d.partners[i].row);
      // The list grows with the input, so the text is handed on row by row. `out` is used again
      // afterwards, which relies on the flush keeping the same string object.
      out_.flush_if_full();
    }
    out += d.partners.empty() ? "]" : "\n    ]";
  }
  out += ",\n    \"files\": [";
  for (std::size_t i = 0; i < d.files.size(); ++i) {
    out += i == 0 ? "\n      " : ",\n      ";
    const std::string_view event = g_files_.records.file_event(d.files[i].file);
    append_named(out, "file", g_files_.records.file_name(d.files[i].file), &event, d.files[i].row);
    out_.flush_if_full();
  }
  out += d.files.empty() ? "],\n" : "\n    ],\n";
  out += "    \"running_total\": [";
  for (std::size_t i = 0; i < d.running.size(); ++i) {
    if (i > 0) out += ", ";
    out += '[';
    append_int(out, d.running[i].first);
    out += ", ";
    append_json_float(out, d.running[i].second);
    out += ']';
  }
  out += "]\n  },\n";
  out_.flush_if_full();
}

void JsonReport::openings(const OpeningTallies& t) {
  std::string& out = out_.text();
  // Without board records the rows get no hand key at all, rather than a null one.
  const bool hands = g_files_.has_records();
  out += "  \"openings\": {\n";
  append_table(out, "player", t.player, hands, t.par);
  out += ",\n";
  append_table(out, "partner", t.partner, hands, t.par);
  out += ",\n";
  append_table(out, "total", t.total, hands, t.par);
  out += "\n  },\n  \"trees\": [";
}

// The separator goes before a tree, not after it, since the number of trees to come is not known
// here. A tree writer starts with first_tree_ false, so its text begins with a comma and must
// follow another tree.
void JsonReport::begin_tree(Role dealer_role) {
  std::string& out = out_.text();
  out += first_tree_ ? "\n    " : ",\n    ";
  first_tree_ = false;
  out += "{\"dealer\": \"";
  out += role_key(dealer_role);
  out += "\", \"root\": ";
}

void JsonReport::begin_node(const TreeNode& node) {
  std::string& out = out_.text();
  // The root follows its "root" key directly and needs no separator. For a deeper node, back() is
  // its parent's entry: the first child finds false, writes a bare line end and sets it to true,
  // and the second child then writes a comma first.
  if (!has_child_.empty()) {
    out += has_child_.back() ? ",\n" : "\n";
    has_child_.back() = true;
  }
  out += "{\"auction\": [";
  for (std::size_t c = 0; c < node.prefix.size(); ++c) {
    if (c > 0) out += ", ";
    out += '"';
    out += call_name(node.prefix[c]);
    out += '"';
  }
  out += "], \"boards\": ";
  append_int(out, node.total);
  out += ", \"next\": [";
  // The first row listed need not be first_row, since lists() may pass over it, so a flag decides
  // about the comma and not the index.
  bool first = true;
  for (int i = node.first_row; i < kNumCalls; ++i) {
    if (!node.lists(i)) continue;
    if (!first) out += ", ";
    first = false;
    const ParTally against{node.call_par_count[i], node.call_par_imps[i]};
    append_row(out, i, node.call_count[i], node.call_imps[i],
               node.rows ? &node.rows->hands[i] : nullptr, node.par ? &against : nullptr);
  }
  out += "], \"children\": [";
  // Pushed only after the parent's entry has been read and set above; from here on back() stands
  // for this node, until end_node pops it.
  has_child_.push_back(false);
}

// Closes the children array and the node that begin_node left open, so each begin_node needs its
// end_node after all of the node's children.
void JsonReport::end_node(const TreeNode&) {
  out_ += "]}";
  has_child_.pop_back();
  out_.flush_if_full();
}

void JsonReport::end_tree(Role) { out_ += "}"; }

// Closes the trees array, which openings opened, and then the document.
void JsonReport::end_report() {
  out_ += "\n  ]\n}\n";
  out_.flush();
}

std::unique_ptr<FigureSink> JsonReport::tree_writer() {
  return writer_into(waiting_text(g_files_.boards.size()));
}

std::unique_ptr<FigureSink> JsonReport::tree_writer_in_file() {
  return writer_into(waiting_file_text());
}

std::unique_ptr<FigureSink> JsonReport::writer_into(std::unique_ptr<TreeText> text) const {
  if (!text) return nullptr;  // the trees are then written in turn
  // The constructor taking a text is private, which std::make_unique could not reach. The writer
  // keeps references to the heading and the boards, so both must outlive it.
  return std::unique_ptr<FigureSink>(new JsonReport(heading_, g_files_, std::move(text)));
}

// The cast is unchecked: the writer must be a JsonReport made by tree_writer or
// tree_writer_in_file, as only those have a text apart. Writers must be joined in the order the
// trees are to appear.
void JsonReport::join_tree(FigureSink& writer) {
  static_cast<JsonReport&>(writer).apart_->pass_to(out_);
  // A tree written directly after this one then starts with a comma.
  first_tree_ = false;
}

}  // namespace dravenor
