#include "json_report.h"

#include "format.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

void append_key(std::string& out, const char* key) {
  out += '"';
  out += key;
  out += "\": ";
}

void append_row(std::string& out, CallIndex call, std::int64_t boards, float imps) {
  out += "{\"call\": \"";
  out += call_name(call);
  out += "\", \"boards\": ";
  append_int(out, boards);
  out += ", \"imps\": ";
  append_json_float(out, imps);
  out += '}';
}

void append_table(std::string& out, const char* key, const OpeningTable& table) {
  out += "    ";
  append_key(out, key);
  out += '[';
  for (int i = 0; i < kOpeningRows; ++i) {
    out += i == 0 ? "\n      " : ",\n      ";
    append_row(out, i, table.num[i], table.imps[i]);
  }
  out += "]";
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
  out += ", \"not_counted\": [";
  for (std::size_t i = 0; i < h.not_counted.size(); ++i) {
    out += i == 0 ? "\n    {\"path\": " : ",\n    {\"path\": ";
    append_json_string(out, h.not_counted[i].file);
    out += ", \"reason\": ";
    append_json_string(out, h.not_counted[i].kind);
    out += '}';
  }
  out += h.not_counted.empty() ? "]},\n  \"boards_counted\": " : "\n  ]},\n  \"boards_counted\": ";
  append_int(out, static_cast<std::int64_t>(h.boards_counted));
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

void JsonReport::openings(const OpeningTallies& t) {
  std::string& out = out_.text();
  out += "  \"openings\": {\n";
  append_table(out, "player", t.player);
  out += ",\n";
  append_table(out, "partner", t.partner);
  out += ",\n";
  append_table(out, "total", t.total);
  out += "\n  },\n  \"trees\": [";
}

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
  bool first = true;
  for (int i = node.first_row; i < kNumCalls; ++i) {
    if (!node.lists(i)) continue;
    if (!first) out += ", ";
    first = false;
    append_row(out, i, node.call_count[i], node.call_imps[i]);
  }
  out += "], \"children\": [";
  has_child_.push_back(false);
}

void JsonReport::end_node(const TreeNode&) {
  out_ += "]}";
  has_child_.pop_back();
  out_.flush_if_full();
}

void JsonReport::end_tree(Role) { out_ += "}"; }

void JsonReport::end_report() {
  out_ += "\n  ]\n}\n";
  out_.flush();
}

}  // namespace dravenor
