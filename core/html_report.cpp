#include "html_report.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "format.h"
#include "text_encoding.h"
#include "version.h"

namespace dravenor {

namespace {

constexpr const char* kDash = "\u2013";  // a figure without a divisor

// The page's one script: the conveniences of the trees. The Content-Security-Policy allows it by
// its hash alone, so that no other script could run even if some text got through unescaped.
// After any change to it, put the new hash in kScriptHash, from any report written since:
//   sed -z 's/.*<script>//; s/<\/script>.*//' r.html | openssl dgst -sha256 -binary | base64
// (while the hash is stale the browser blocks the script and the browser test, which looks for
// the toolbar it builds, fails). It reads the threshold from #trees, so its text never changes.
constexpr std::string_view kScript =
    R"js(
(function () {
  var trees = document.getElementById('trees');
  var nodes = trees.querySelectorAll('details');
  var bar = document.createElement('div');
  bar.className = 'tools';
  function add(parent, tag, text) {
    var e = document.createElement(tag);
    if (text) e.textContent = text;
    parent.appendChild(e);
    return e;
  }
  function each(f) {
    for (var i = 0; i < nodes.length; i++) f(nodes[i], nodes[i].parentNode.tagName !== 'DETAILS');
  }
  add(bar, 'button', 'Expand all').addEventListener('click', function () {
    each(function (d) { d.open = true; });
  });
  add(bar, 'button', 'Collapse all').addEventListener('click', function () {
    each(function (d, root) { d.open = root; });
  });
  var label = add(bar, 'label', 'Hide nodes under ');
  var min = add(label, 'input');
  min.type = 'number';
  min.min = '1';
  min.value = trees.getAttribute('data-min-boards');
  label.appendChild(document.createTextNode(' boards'));
  min.addEventListener('input', function () {
    var n = Number(min.value) || 1;
    each(function (d, root) { d.hidden = !root && Number(d.getAttribute('data-boards')) < n; });
  });
  trees.insertBefore(bar, trees.querySelector('section'));
})();
)js";
constexpr const char* kScriptHash = "sha256-d+QmLoOT+NpeSxlZzPb8js1gxM/QLoJtwmOeJ8X8D7w=";

// Nothing may be fetched: no style sheet, script, image, font or frame from anywhere; inline
// style and the one script above are all the page uses.
constexpr const char* kPolicyStart =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; "
    "script-src '";

constexpr const char* kStyle = R"css(
:root{color-scheme:light}
body{font:14px/1.4 system-ui,sans-serif;color:#1f2328;max-width:62em;margin:1.5em auto;padding:0 1em}
h1{font-size:1.5em;margin:0 0 .5em}
h2{font-size:1.25em;border-bottom:1px solid #d0d7de;margin:1.6em 0 .5em}
h3{font-size:1.1em;margin:1.2em 0 .3em}
dl{display:grid;grid-template-columns:max-content auto;gap:.15em 1em;margin:0}
dt{font-weight:600}
dd{margin:0}
dd ul{margin:0;padding-left:1.2em}
table{border-collapse:collapse;margin:.3em 0}
th,td{padding:.05em .6em;text-align:right;font-variant-numeric:tabular-nums}
th:first-child,td:first-child,#trees :is(th,td):nth-child(2){text-align:left}
th{font-weight:600;border-bottom:1px solid #d0d7de}
tr>th:first-child{border-bottom:0}
tr:first-child>th{border-bottom:1px solid #d0d7de}
.p{color:#1a7f37;fill:#1a7f37}
.n{color:#cf222e;fill:#cf222e}
.f{fill:#0969da}
.z{stroke:#57606a}
svg{max-width:100%;height:auto}
svg text{font-size:11px}
figure{display:inline-block;vertical-align:top;margin:.3em 1.5em .3em 0}
figcaption{font-weight:600;font-size:.9em}
.notes{color:#424a53;padding-left:1.2em}
.openings>div{display:flex;flex-wrap:wrap;align-items:flex-start;gap:0 1.5em}
.openings h3{flex-basis:100%}
details{margin:.1em 0 .1em 1.2em}
section>details{margin-left:0}
summary{cursor:pointer}
summary i{font-style:normal;color:#57606a}
.tools{display:flex;gap:.6em;align-items:center;margin:.5em 0}
.tools input{width:5em}
@page{size:A4;margin:14mm}
@media print{body{font-size:9pt;max-width:none;margin:0;padding:0}.tools{display:none}
tr,figure,#trees table{break-inside:avoid}h2,h3{break-after:avoid}}
)css";

// A text from a file or the command line, as HTML text or as a quoted attribute's value: read
// as UTF-8 or else Latin-1, the five characters that mean something in markup written as
// references, and C0 controls other than tab and newline (which HTML does not allow) as U+FFFD.
void append_escaped(std::string& out, std::string_view text) {
  for (const char ch : as_utf8(text)) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\t':
      case '\n': out += ch; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          out += "\xEF\xBF\xBD";
        } else {
          out += ch;
        }
    }
  }
}

// A figure with two decimals, or a dash for a quotient without a divisor. A value that rounds to
// zero shows as "0.00", never "-0.00".
std::string two_decimals(double value) {
  if (!std::isfinite(value)) return kDash;
  std::string text;
  append_fixed(text, value, 2);
  if (text == "-0.00") text.erase(0, 1);
  return text;
}

double quotient(double numerator, double denominator) {
  return denominator == 0 ? NAN : numerator / denominator;
}

// The class that colours a shown figure by its sign: "p", "n", or none for zero and the dash.
const char* sign_class(const std::string& shown) {
  if (shown.empty() || shown == kDash || shown == "0.00") return nullptr;
  return shown[0] == '-' ? "n" : "p";
}

void append_cell(std::string& out, const std::string& shown, bool by_sign) {
  const char* cls = by_sign ? sign_class(shown) : nullptr;
  if (cls) {
    out += "<td class=";
    out += cls;
    out += '>';
  } else {
    out += "<td>";
  }
  out += shown;
}

void append_coordinate(std::string& out, const char* name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_fixed(out, value, 1);
  out += '"';
}

struct ChartBar {
  std::string label;
  double value;  // NaN: no bar, a dash
};

// A horizontal bar chart as inline SVG: a label and a bar per row, the figure at the bar's end.
// `by_sign` draws from a zero line in the middle, positive bars green to the right and negative
// ones red to the left; otherwise every bar starts at the left and is blue.
void append_chart(std::string& out, std::string_view caption, std::span<const ChartBar> bars,
                  bool by_sign, double label_width) {
  constexpr double kWidth = 330, kRow = 16, kBar = 11, kTop = 3, kFigureRoom = 42;
  const double height = kTop * 2 + kRow * static_cast<double>(bars.size());
  const double left = label_width + (by_sign ? kFigureRoom : 6);
  const double right = kWidth - kFigureRoom;
  const double zero = by_sign ? (left + right) / 2 : left;
  const double room = by_sign ? (right - left) / 2 : right - left;
  double largest = 0;
  for (const ChartBar& bar : bars) {
    if (std::isfinite(bar.value)) largest = std::max(largest, std::abs(bar.value));
  }

  out += "<figure><figcaption>";
  out += caption;
  out += "</figcaption><svg viewBox=\"0 0 ";
  append_int(out, static_cast<std::int64_t>(kWidth));
  out += ' ';
  append_fixed(out, height, 0);
  out += "\" width=\"";
  append_int(out, static_cast<std::int64_t>(kWidth));
  out += "\" height=\"";
  append_fixed(out, height, 0);
  out += "\" role=\"img\" aria-label=\"";
  out += caption;
  out += "\"><line class=\"z\"";
  append_coordinate(out, "x1", zero);
  append_coordinate(out, "y1", 0);
  append_coordinate(out, "x2", zero);
  append_coordinate(out, "y2", height);
  out += "/>\n";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& bar = bars[i];
    const double top = kTop + kRow * static_cast<double>(i);
    const double baseline = top + kBar - 2;
    out += "<text text-anchor=\"end\"";
    append_coordinate(out, "x", label_width - 4);
    append_coordinate(out, "y", baseline);
    out += '>';
    out += bar.label;
    out += "</text>";
    const std::string shown = two_decimals(bar.value);
    const bool negative = std::isfinite(bar.value) && bar.value < 0;
    double length = 0;
    if (std::isfinite(bar.value) && largest > 0) length = std::abs(bar.value) / largest * room;
    const char* cls = by_sign ? sign_class(shown) : "f";
    if (length > 0 && cls) {
      out += "<rect class=\"";
      out += cls;
      out += '"';
      append_coordinate(out, "x", negative ? zero - length : zero);
      append_coordinate(out, "y", top);
      append_coordinate(out, "width", length);
      append_coordinate(out, "height", kBar);
      out += "/>";
    }
    out += negative ? "<text text-anchor=\"end\"" : "<text";
    append_coordinate(out, "x", negative ? zero - length - 3 : zero + length + 3);
    append_coordinate(out, "y", baseline);
    out += '>';
    out += shown;
    out += "</text>\n";
  }
  out += "</svg></figure>\n";
}

void append_heading_row(std::string& out, const char* term) {
  out += "<dt>";
  out += term;
  out += "<dd>";
}

void append_name_or_any(std::string& out, std::string_view name) {
  if (name.empty()) {
    out += "<i>any</i>";
  } else {
    append_escaped(out, name);
  }
}

void append_count(std::string& out, std::size_t count, const char* one, const char* many) {
  append_int(out, static_cast<std::int64_t>(count));
  out += ' ';
  out += count == 1 ? one : many;
}

struct SummaryRow {
  const char* name;
  double imps;
  std::int32_t boards;
};

void append_opening_table(std::string& out, const char* title, const OpeningTable& table) {
  const std::int32_t all = table.total();
  out += "<div><h3>";
  out += title;
  out += " (";
  append_count(out, static_cast<std::size_t>(all), "opening", "openings");
  out += ")</h3>\n";
  if (all == 0) {
    out += "<p>No openings.</p></div>\n";
    return;
  }
  out += "<table><tr><th>Opening<th>Boards<th>Frequency (%)<th>Average IMPs<th>Contribution\n";
  std::vector<ChartBar> frequency, average;
  for (int i = 0; i < kOpeningRows; ++i) {
    const std::int32_t num = table.num[i];
    if (num == 0) continue;
    const double share = quotient(100.0 * num, all);
    const double mean = quotient(table.imps[i], num);
    out += "<tr><td>";
    out += call_name(i);
    out += "<td>";
    append_int(out, num);
    append_cell(out, two_decimals(share), false);
    append_cell(out, two_decimals(mean), true);
    append_cell(out, two_decimals(quotient(table.imps[i], all)), true);
    out += '\n';
    frequency.push_back({call_name(i), share});
    average.push_back({call_name(i), mean});
  }
  out += "</table>\n";
  append_chart(out, "Frequency (%)", frequency, false, 30);
  append_chart(out, "Average IMPs", average, true, 30);
  out += "</div>\n";
}

const char* const kDealerTitles[4] = {"Dealer: Player", "Dealer: Left-hand Opponent",
                                      "Dealer: Partner", "Dealer: Right-hand Opponent"};
const char* const kCallers[4] = {"Player", "LHO", "Partner", "RHO"};

}  // namespace

void HtmlReport::begin_report() {
  std::string& out = out_.text();
  const ReportHeading& h = heading_;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += kPolicyStart;
  out += kScriptHash;
  out += "'\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>dravenor report: ";
  append_escaped(out, h.players.player);
  out += "</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>Statistics of ";
  append_escaped(out, h.players.player);
  out += h.files.team_matches > 0 ? " in IMP pairs events and team matches</h1>\n<dl>\n"
                                  : " in IMP pairs events</h1>\n<dl>\n";
  append_heading_row(out, "Player");
  append_escaped(out, h.players.player);
  out += '\n';
  append_heading_row(out, "Partner");
  append_name_or_any(out, h.players.partner);
  out += '\n';
  append_heading_row(out, "Opponents");
  const std::vector<std::string> opponents = h.players.opponents();
  if (opponents.empty()) append_name_or_any(out, "");
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    if (i > 0) out += ", ";
    append_escaped(out, opponents[i]);
  }
  out += '\n';
  append_heading_row(out, "Folder");
  append_escaped(out, h.lin_dir);
  out += '\n';
  append_heading_row(out, "Files read");
  append_int(out, static_cast<std::int64_t>(h.files.read));
  out += ": ";
  append_count(out, h.files.imp_pairs, "IMP pairs event", "IMP pairs events");
  out += ", ";
  append_count(out, h.files.team_matches, "team match", "team matches");
  out += ", ";
  append_count(out, h.files.other(), "other file", "other files");
  out += '\n';
  if (!h.not_counted.empty()) {
    // Folded: a folder of vugraph files read without team matches has one for every file.
    append_heading_row(out, "Files not counted");
    out += "<details><summary>";
    append_count(out, h.not_counted.size(), "file", "files");
    out += "</summary><ul>";
    for (const FileOutcome& file : h.not_counted) {
      out += "<li>";
      append_escaped(out, file.file);
      out += ": ";
      append_escaped(out, file.kind);
    }
    out += "</ul></details>\n";
  }
  if (!h.skipped.empty()) {
    append_heading_row(out, "Files skipped");
    out += "<ul>";
    for (const SkippedFile& skipped : h.skipped) {
      out += "<li>";
      append_escaped(out, skipped.file);
      out += ": ";
      append_escaped(out, skipped.message);
    }
    out += "</ul>\n";
  }
  append_heading_row(out, "Boards counted");
  append_int(out, static_cast<std::int64_t>(h.boards_counted));
  out += '\n';
  if (h.min_boards > 1) {
    append_heading_row(out, "Auction trees");
    out += "Only the nodes of at least ";
    append_count(out, h.min_boards, "board", "boards");
    out += " are shown (and the four roots, always).\n";
  }
  append_heading_row(out, "Made");
  append_escaped(out, h.made_at);
  out += " by dravenor ";
  out += kVersion;
  out += "\n</dl>\n</header>\n";
}

void HtmlReport::summary(const SummaryTallies& t) {
  std::string& out = out_.text();

  const std::int32_t all = t.total_boards();
  const SummaryRow rows[] = {
      {"Declaring", t.imps_declaring(), t.boards_declaring()},
      {"Defending", t.imps_defending(), t.boards_defending()},
      {"All boards", t.total_imps(), all},
      {"Player as declarer", t.sum[kPlayer], t.num[kPlayer]},
      {"Partner as declarer", t.sum[kPartner], t.num[kPartner]},
  };
  out += "<section id=\"summary\">\n<h2>Summary</h2>\n";
  out += "<table><tr><th><th>IMPs<th>Boards<th>IMPs per board<th>Share of boards\n";
  std::vector<ChartBar> per_board, share;
  for (const SummaryRow& row : rows) {
    const std::string shown_share = two_decimals(quotient(100.0 * row.boards, all));
    out += "<tr><th>";
    out += row.name;
    append_cell(out, two_decimals(row.imps), true);
    out += "<td>";
    append_int(out, row.boards);
    append_cell(out, two_decimals(quotient(row.imps, row.boards)), true);
    append_cell(out, shown_share == kDash ? shown_share : shown_share + " %", false);
    out += '\n';
    per_board.push_back({row.name, quotient(row.imps, row.boards)});
    share.push_back({row.name, quotient(100.0 * row.boards, all)});
  }
  out += "</table>\n";
  append_chart(out, "IMPs per board", per_board, true, 120);
  append_chart(out, "Share of boards (%)", share, false, 120);
  out += R"(<ul class="notes">
<li>Declaring: the boards on which the player or the partner played the contract.
<li>Defending: the boards on which an opponent played the contract.
<li>All boards: every counted board that had a declarer; a board passed out is in no row.
<li>Player as declarer, Partner as declarer: the declaring boards split by who played the contract.
<li>IMPs: what the player's side won on those boards, in IMPs, a loss counting negative.
<li>IMPs per board: the IMPs divided by the boards.
<li>Share of boards: the row's boards as a per cent of All boards.
<li>An opening here is the first call of the player's side when that side calls first or second: the dealer's call when the player or the partner dealt, or the second call of the auction when the opponent who dealt passed; passes count as openings.
</ul>
</section>
)";
  out_.flush_if_full();
}

void HtmlReport::openings(const OpeningTallies& t) {
  std::string& out = out_.text();
  out += R"(<section id="openings" class="openings">
<h2>Openings</h2>
<ul class="notes">
<li>Boards: how often the call was the opening; only calls that were made are listed.
<li>Frequency: those boards as a per cent of all the table's openings.
<li>Average IMPs: the IMPs the player's side won on those boards divided by the boards.
<li>Contribution: the same IMPs divided by all the table's openings; a table's contributions add up to its IMPs per opening.
</ul>
)";
  append_opening_table(out, "Player", t.player);
  append_opening_table(out, "Partner", t.partner);
  append_opening_table(out, "Both", t.total);
  out += "</section>\n<section id=\"trees\" data-min-boards=\"";
  append_int(out, std::max<std::uint32_t>(heading_.min_boards, 1));
  out += R"(">
<h2>Auction trees</h2>
<ul class="notes">
<li>One tree for each dealer. A node is an auction so far; its rows are the calls that followed it: who made them, on how many boards, how often (a per cent of the node's boards) and the average IMPs of the player's side.
<li>A call made more than once opens a node of its own below, up to eight calls deep.
</ul>
)";
  out_.flush_if_full();
}

void HtmlReport::begin_tree(Role dealer_role) {
  out_ += "<section data-dealer=\"";
  out_ += role_key(dealer_role);
  out_ += "\">\n<h3>";
  out_ += kDealerTitles[dealer_role & 3];
  out_ += "</h3>\n";
}

// Kept lean: at 100 000 boards a report has tens of thousands of nodes, so no classes or styles
// but the sign's, and the optional end tags of the cells and rows left out.
void HtmlReport::begin_node(const TreeNode& node) {
  const bool root = node.prefix.empty();
  // At 1, the default, every node is shown, even one whose auctions all ended there (0 boards).
  const bool too_few = heading_.min_boards > 1 && node.total < heading_.min_boards;
  if (hidden_depth_ > 0 || (!root && too_few)) {
    if (hidden_depth_ == 0) ++left_out_;
    ++hidden_depth_;
    return;
  }
  std::string& out = out_.text();
  std::string auction;
  for (std::size_t c = 0; c < node.prefix.size(); ++c) {
    if (c > 0) auction += ' ';
    auction += call_name(node.prefix[c]);
  }
  out += "<details data-auction=\"";
  out += auction;
  out += "\" data-boards=\"";
  append_int(out, node.total);
  out += root ? "\" open><summary>Start" : "\"><summary>";
  out += auction;
  out += " <i>";
  append_count(out, node.total, "board", "boards");
  out += "</i></summary>\n";
  bool any = false;
  const char* caller = kCallers[node.next_caller() & 3];
  for (int i = node.first_row; i < kNumCalls; ++i) {
    if (!node.lists(i)) continue;
    if (!any) out += "<table><tr><th>Call<th>By<th>Boards<th>%<th>Avg IMPs\n";
    any = true;
    const std::uint32_t count = node.call_count[i];
    out += "<tr><td>";
    out += call_name(i);
    out += "<td>";
    out += caller;
    out += "<td>";
    append_int(out, count);
    out += "<td>";
    out += two_decimals(quotient(100.0 * count, node.total));
    append_cell(out, two_decimals(quotient(node.call_imps[i], count)), true);
    out += '\n';
  }
  if (any) out += "</table>\n";
}

void HtmlReport::end_node(const TreeNode&) {
  if (hidden_depth_ > 0) {
    --hidden_depth_;
    return;
  }
  out_ += "</details>\n";
  out_.flush_if_full();
}

void HtmlReport::end_tree(Role) {
  if (left_out_ > 0) {
    std::string& out = out_.text();
    out += "<p>";
    append_count(out, left_out_, "node", "nodes");
    out += " of fewer than ";
    append_count(out, heading_.min_boards, "board", "boards");
    out += " left out.</p>\n";
    left_out_ = 0;
  }
  out_ += "</section>\n";
}

void HtmlReport::end_report() {
  out_ += "</section>\n<script>";
  out_ += kScript;
  out_ += "</script>\n</body>\n</html>\n";
  out_.flush();
}

}  // namespace dravenor
