#include "html_report.h"

#include "format.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

void append_escaped(std::string& out, std::string_view text) {
  for (const char ch : as_utf8(text)) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
}

}  // namespace

void HtmlReport::summary(const SummaryTallies&) {
  std::string& out = out_.text();
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  append_escaped(out, heading_.players.player);
  out += "</title>\n</head>\n<body>\n";
}

void HtmlReport::openings(const OpeningTallies&) {}

void HtmlReport::begin_tree(Role dealer_role) {
  out_ += "<section data-dealer=\"";
  out_ += role_key(dealer_role);
  out_ += "\">\n";
}

void HtmlReport::begin_node(const TreeNode& node) {
  if (hidden_depth_ > 0 || node.total < heading_.min_boards) {
    ++hidden_depth_;
    return;
  }
  std::string& out = out_.text();
  out += "<details data-auction=\"";
  for (std::size_t c = 0; c < node.prefix.size(); ++c) {
    if (c > 0) out += ' ';
    out += call_name(node.prefix[c]);
  }
  out += "\" data-boards=\"";
  append_int(out, node.total);
  out += "\"><summary></summary>\n";
}

void HtmlReport::end_node(const TreeNode&) {
  if (hidden_depth_ > 0) {
    --hidden_depth_;
    return;
  }
  out_ += "</details>\n";
  out_.flush_if_full();
}

void HtmlReport::end_tree(Role) { out_ += "</section>\n"; }

void HtmlReport::end_report() {
  out_ += "</body>\n</html>\n";
  out_.flush();
}

}  // namespace dravenor
