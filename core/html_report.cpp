/*
 * Writes a player's statistics as one HTML page that fetches nothing: style, scripts and board
 * data sit inside it. Calls come in page order, begin_report() first, then the sections,
 * openings() before the trees it opens a section for, and end_report() last; their text gathers in
 * out_. Rows that lead to boards mark them in shown_, and end_report() writes the marked boards as
 * a JSON data island, from which the page's script builds lists and diagrams. A tree can also be
 * written apart, by tree_writer(), and brought in with its marks by join_tree().
 */
#include "html_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board_figures.h"
#include "format.h"
#include "pieces_in_turn.h"
#include "processors.h"
#include "text_encoding.h"
#include "version.h"

namespace dravenor {

namespace {

// Besides being shown, it is recognised by its text: sign_class() gives it no colour, and the
// percentage cells compare with it to leave out their " %". Another text for a missing figure has
// to go through this constant too.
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

  // The boards behind the rows: the data island holds each board shown, by its place in the
  // order the boards were read.
  var data = null;
  function island() {
    if (!data) {
      var e = document.getElementById('board-data');
      data = e ? JSON.parse(e.textContent) : {f: [], t: [], d: [], b: []};
      data.at = {};
      for (var i = 0, id = 0; i < data.b.length; i++) {
        id += data.d[i];
        data.at[id] = data.b[i];
      }
    }
    return data;
  }
  var SEATS = 'NESW', SUITS = ['\u2660', '\u2665', '\u2666', '\u2663'], RANKS = 'AKQJT98765432';
  var NAMES = ['North', 'East', 'South', 'West'];
  var VUL = ['None', 'N-S', 'E-W', 'All'];
  function call(code) {
    var c = code.charCodeAt(0);
    var i = c >= 97 ? c - 97 : c - 65 + 26;
    if (i === 35) return 'P';
    if (i === 36) return 'X';
    if (i === 37) return 'XX';
    return String(Math.floor(i / 5) + 1) + 'CDHSN'.charAt(i % 5);
  }
  function calls(text) {
    var out = [];
    for (var i = 0; i < text.length; i++) {
      if (text.charAt(i) === '!') out[out.length - 1].alert = true;
      else out.push({name: call(text.charAt(i)), alert: false});
    }
    return out;
  }
  function owner(deal, card) {
    return (parseInt(deal.substr((card >> 2) * 2, 2), 16) >> (2 * (card & 3))) & 3;
  }
  // A suit letter as its symbol, red for the red suits.
  function suit(letter, into) {
    var s = 'SHDC'.indexOf(letter);
    var sym = add(into, 'span', SUITS[s]);
    if (s === 1 || s === 2) sym.className = 'red';
  }
  // A bid ("4H", "3NX") with its suit as a symbol; anything else as it is.
  function bid(text, into) {
    var letter = text.charAt(1);
    if (text.length < 2 || 'SHDC'.indexOf(letter) < 0) {
      into.appendChild(document.createTextNode(text.replace(/^(\d)N/, '$1NT')));
      return;
    }
    into.appendChild(document.createTextNode(text.charAt(0)));
    suit(letter, into);
    into.appendChild(document.createTextNode(text.substr(2)));
  }
  function result(b) {
    if (!b[7]) return '';
    if (b[7] === 'Pass') return 'Passed out';
    var text = b[7] + (b[8] >= 0 ? ' by ' + SEATS.charAt(b[8]) : '');
    return b[9] >= 0 ? text + ', ' + b[9] + ' tricks' : text;
  }
  function boardLabel(i) {
    var d = island(), b = d.at[i];
    if (!b) return 'board';
    var t = d.t[b[0]];
    return d.f[t[0]] + ' #' + b[1] + (b.length > 12 && b[12] >= 0 ? (b[12] ? ' closed' : ' open') : '') +
        ': ' + (result(b) || 'no result') + '; ' + b[10] + ' IMPs';
  }
  var panel = null;
  function show(i) {
    var d = island(), b = d.at[i];
    if (!b) return;
    var t = d.t[b[0]];
    if (!panel) {
      panel = add(document.body, 'div');
      panel.className = 'diagram';
      panel.setAttribute('role', 'dialog');
    }
    panel.textContent = '';
    panel.hidden = false;
    var close = add(panel, 'button', 'Close');
    close.className = 'close';
    close.addEventListener('click', function () { panel.hidden = true; });
    add(panel, 'h3', d.f[t[0]] + ', board ' + b[1] +
        (b.length > 12 && b[12] >= 0 ? (b[12] ? ' (closed room)' : ' (open room)') : ''));
    var grid = add(panel, 'div');
    grid.className = 'compass';
    var places = [[0, 'north'], [1, 'east'], [2, 'south'], [3, 'west']];
    for (var p = 0; p < 4; p++) {
      var seat = places[p][0], hand = add(grid, 'div');
      hand.className = 'hand ' + places[p][1];
      var who = add(hand, 'b', NAMES[seat] + ': ' + t[1 + seat]);
      if (seat === b[6]) who.className = 'me';
      if (!b[4]) { add(hand, 'div', '\u2013'); continue; }
      var hcp = 0, lines = ['', '', '', ''];
      for (var c = 0; c < 52; c++) {
        if (owner(b[4], c) !== seat) continue;
        lines[Math.floor(c / 13)] += RANKS.charAt(c % 13);
        if (c % 13 < 4) hcp += 4 - c % 13;
      }
      for (var s = 0; s < 4; s++) {
        var line = add(hand, 'div');
        var sym = add(line, 'span', SUITS[s] + ' ');
        if (s === 1 || s === 2) sym.className = 'red';
        line.appendChild(document.createTextNode(lines[s] || '\u2014'));
      }
      add(hand, 'i', hcp + ' HCP');
    }
    var mid = add(grid, 'div');
    mid.className = 'mid';
    add(mid, 'div', 'Dealer ' + (b[2] >= 0 ? SEATS.charAt(b[2]) : '?'));
    add(mid, 'div', 'Vul. ' + VUL[b[3]]);
    var auction = add(panel, 'table');
    auction.className = 'auction';
    var head = add(auction, 'tr');
    for (var h = 0; h < 4; h++) add(head, 'th', SEATS.charAt((h + 3) % 4));
    var list = calls(b[5]), row = null, notes = b.length > 16 ? b[16] : null, footnotes = [];
    var start = b[2] >= 0 ? (b[2] + 1) % 4 : 0;
    for (var k = 0; k < start + list.length; k++) {
      if (k % 4 === 0) row = add(auction, 'tr');
      var cell = add(row, 'td');
      if (k < start) continue;
      var at = k - start;
      bid(list[at].name, cell);
      var text = notes && notes[at];
      if (list[at].alert || text) {
        footnotes.push(text || 'alerted');
        var mark = add(cell, 'sup', String(footnotes.length));
        mark.title = text || 'alerted';
      }
    }
    if (footnotes.length) {
      var ol = add(panel, 'ol');
      for (var f = 0; f < footnotes.length; f++) add(ol, 'li', footnotes[f]);
    }
    var facts = add(panel, 'p');
    if (b[7] && b[7] !== 'Pass') {
      bid(b[7], facts);
      facts.appendChild(document.createTextNode((b[8] >= 0 ? ' by ' + NAMES[b[8]] : '') +
          (b[9] >= 0 ? ', ' + b[9] + ' tricks' : '')));
    } else {
      facts.appendChild(document.createTextNode(b[7] ? 'Passed out' : 'No result'));
    }
    if (b[11]) {
      facts.appendChild(document.createTextNode('; lead '));
      if (b[11].length === 2 && 'SHDC'.indexOf(b[11].charAt(0)) >= 0) {
        suit(b[11].charAt(0), facts);
        facts.appendChild(document.createTextNode(b[11].charAt(1)));
      } else {
        facts.appendChild(document.createTextNode(b[11]));
      }
    }
    facts.appendChild(document.createTextNode('; ' + b[10] + ' IMPs'));
    if (b.length > 13 && b[13]) {
      add(panel, 'p', 'Other room: ' + (b[13] === 'Pass' ? 'passed out' : b[13] +
          (b[14] >= 0 ? ' by ' + SEATS.charAt(b[14]) : '') + (b[15] >= 0 ? ', ' + b[15] + ' tricks' : '')));
    }
    close.focus();
  }
  function list(row) {
    var next = row.nextElementSibling;
    if (next && next.className === 'list') { next.parentNode.removeChild(next); return; }
    var ids = row.getAttribute('data-b').split(' ');
    var tr = document.createElement('tr');
    tr.className = 'list';
    var td = add(tr, 'td');
    td.colSpan = row.children.length;
    var ul = add(td, 'ul');
    for (var i = 0; i < ids.length; i++) {
      var button = add(add(ul, 'li'), 'button', boardLabel(ids[i]));
      button.setAttribute('data-i', ids[i]);
    }
    var more = Number(row.getAttribute('data-n')) - ids.length;
    if (more > 0) add(ul, 'li', 'and ' + more + ' more');
    row.parentNode.insertBefore(tr, row.nextSibling);
  }
  document.addEventListener('click', function (event) {
    var e = event.target;
    if (e.closest('.diagram')) return;
    var board = e.closest('[data-i]');
    if (board) { show(board.getAttribute('data-i')); return; }
    var row = e.closest('tr[data-b]');
    if (row) list(row);
  });
  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' && panel) panel.hidden = true;
  });
  // A link to a board ("#board-12", by its place in the reading order) opens its diagram; one
  // to a row ("#list-3", the third row with boards) opens its list.
  var hash = location.hash.match(/^#(board|list)-(\d+)$/);
  if (hash && hash[1] === 'board') show(hash[2]);
  if (hash && hash[1] === 'list') {
    var rows = document.querySelectorAll('tr[data-b]'), r = rows[Number(hash[2]) - 1];
    if (r) {
      for (var up = r.parentNode; up; up = up.parentNode) if (up.tagName === 'DETAILS') up.open = true;
      list(r);
    }
  }
})();
)js";
// Covers the exact bytes between the script tags, which are kScript with its first and last
// newline. A blank or newline added around the script in end_report() changes the hash as much as
// an edit of the script does.
constexpr const char* kScriptHash = "sha256-Y+RLbqi2zLUXLmBiEZcAdCPTTMeJyMx9rFjUtTPVG6U=";

// The second script, only in a report with double-dummy analysis: below a board's diagram, its
// table of 20 results, the par and declarer's tricks before and after the lead, from the island
// #dd-data. It runs after the first, whose click opens the diagram. Its hash is kept the same way:
//   sed -z 's/.*<script>//; s/<\/script>.*//' r.html | openssl dgst -sha256 -binary | base64
// on a report whose last script is this one.
constexpr std::string_view kDdScript =
    R"js(
(function () {
  var data = null;
  function add(into, tag, text) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    into.appendChild(e);
    return e;
  }
  function extend(i) {
    var panel = document.querySelector('.diagram');
    if (!panel || panel.hidden) return;
    if (!data) data = JSON.parse(document.getElementById('dd-data').textContent);
    var b = data[i];
    if (!b) return;
    var box = add(panel, 'div');
    box.className = 'dd';
    add(box, 'b', 'Double dummy');
    var table = add(box, 'table'), head = add(table, 'tr');
    add(head, 'th', '');
    var STRAINS = ['NT', '\u2660', '\u2665', '\u2666', '\u2663'], ORDER = [4, 0, 1, 2, 3];
    for (var s = 0; s < 5; s++) {
      var th = add(head, 'th', STRAINS[s]);
      if (s === 2 || s === 3) th.className = 'red';
    }
    var SEATS = ['North', 'South', 'East', 'West'], AT = [0, 2, 1, 3];
    for (var p = 0; p < 4; p++) {
      var row = add(table, 'tr');
      add(row, 'th', SEATS[p]);
      for (var t = 0; t < 5; t++) add(row, 'td', String(parseInt(b[0].charAt(ORDER[t] * 4 + AT[p]), 16)));
    }
    var facts = [];
    if (b[1] !== null) facts.push('par ' + (b[1] > 0 ? 'N-S +' + b[1] : b[1] < 0 ? 'E-W +' + -b[1] : '0'));
    if (b[2] >= 0) facts.push('declarer\u2019s tricks ' + b[2] + (b[3] >= 0 ? ', ' + b[3] + ' after the lead' : ''));
    if (facts.length) add(box, 'p', facts.join('; '));
  }
  document.addEventListener('click', function (event) {
    var e = event.target;
    if (e.closest('.diagram')) return;
    var board = e.closest('[data-i]');
    if (board) extend(board.getAttribute('data-i'));
  });
  var hash = location.hash.match(/^#board-(\d+)$/);
  if (hash) extend(hash[1]);
})();
)js";
// begin_report() puts this into the policy under the same condition under which end_report()
// writes the second script, that there is double-dummy data. If the two conditions drift apart,
// the browser blocks the script.
constexpr const char* kDdScriptHash = "sha256-R167A5HzcFjau4vqlWNogwD+nqIEtio5bfh41CyAE+Q=";

// Nothing may be fetched: no style sheet, script, image, font or frame from anywhere; inline
// style and the one script above are all the page uses.
constexpr const char* kPolicyStart =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; "
    "script-src '";

// The class names are shared with the code below and with the script: "p" and "n" come from
// sign_class(), "f" fills the bars of a chart without signs, "z" is a zero line, and "tools",
// "list", "diagram" and "compass" belong to elements the script builds. Printing hides the toolbar
// and an open diagram.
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
tr[data-b],tr[data-i]{cursor:pointer}
tr[data-b]:hover,tr[data-i]:hover{background:#f6f8fa}
tr.list ul{margin:.2em 0;padding-left:1.2em}
tr.list button{font:inherit;border:0;background:none;color:#0969da;cursor:pointer;padding:0;text-align:left}
.diagram{position:fixed;top:1em;right:1em;max-width:30em;max-height:90vh;overflow:auto;background:#fff;border:1px solid #d0d7de;box-shadow:0 4px 16px #0003;padding:.8em 1em;z-index:2}
.diagram .close{float:right}
.compass{display:grid;grid-template-columns:repeat(3,auto);gap:.3em 1em;align-items:center;margin:.4em 0}
.compass .north{grid-area:1/2}.compass .west{grid-area:2/1}.compass .mid{grid-area:2/2;color:#57606a}.compass .east{grid-area:2/3}.compass .south{grid-area:3/2}
.hand i{color:#57606a}.hand .me{color:#1a7f37}
.red{color:#cf222e}
.auction td,.auction th{text-align:left;min-width:3em}
.dd table{margin:.2em 0}.dd p{margin:.2em 0}
svg polyline{fill:none;stroke:#0969da;stroke-width:1.5}
@page{size:A4;margin:14mm}
@media print{body{font-size:9pt;max-width:none;margin:0;padding:0}.tools,.diagram{display:none}
tr,figure,#trees table{break-inside:avoid}h2,h3{break-after:avoid}}
)css";

// A text from a file or the command line, as HTML text or as a quoted attribute's value: read
// as UTF-8 or else Latin-1, the five characters that mean something in markup written as
// references, and C0 controls other than tab and newline (which HTML does not allow) as U+FFFD.
void append_escaped(std::string& out, std::string_view text) {
  // Going byte by byte is enough: in UTF-8 the bytes of a character beyond ASCII are 0x80 or more,
  // so none of them can match a case below, and they are copied one after the other unchanged.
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
        // The cast matters where char is signed: without it the bytes from 0x80 up would be
        // negative, count as less than 0x20 and turn an accented letter into replacement
        // characters. A carriage return ends here as well, since no case above lets it through.
        if (static_cast<unsigned char>(ch) < 0x20) {
          out += "\xEF\xBF\xBD";
        } else {
          out += ch;
        }
    }
  }
}

// The rows of the trees and of the island are put together with the put_ writers in buffers of
// their own and appended whole: some forty pieces appended one by one each cost more than their
// bytes.

// A figure with two decimals, or a dash for a quotient without a divisor, written at `p` (at most
// kMostFixedBytes); the end. A value that rounds to zero shows as "0.00", never "-0.00".
char* put_two_decimals(char* p, double value) {
  // NaN and both infinities give the dash, so put_fixed() sees finite values alone and its "-nan"
  // and "inf" do not reach the page.
  if (!std::isfinite(value)) return put_text(p, kDash);
  char* const end = put_fixed(p, value, 2);
  // The test is on the text and not on the value, because rounding decides it: -0.004 is below
  // zero but prints as "-0.00", while -0.006 prints as "-0.01" and keeps its sign. The move shifts
  // the four characters "0.00" over the minus sign, and the end comes one byte earlier.
  if (std::string_view(p, static_cast<std::size_t>(end - p)) == "-0.00") {
    std::memmove(p, p + 1, 4);
    return end - 1;
  }
  return end;
}

// The buffer has no terminating zero; the string is made from its start and the end that
// put_two_decimals() returns.
std::string two_decimals(double value) {
  char text[kMostFixedBytes];
  return std::string(text, put_two_decimals(text, value));
}

// NaN stands for "no figure" in the whole page: put_two_decimals() turns it into a dash and
// append_chart() draws no bar for it. The test comes before the division so that a sum other than
// zero over no boards gives NaN as well and not an infinity.
double quotient(double numerator, double denominator) {
  return denominator == 0 ? NAN : numerator / denominator;
}

// The class that colours a shown figure by its sign: "p", "n", or none for zero and the dash.
const char* sign_class(std::string_view shown) {
  // Judging the text as shown keeps colour and figure in step: 0.004 shows as "0.00" and stays
  // uncoloured, although the value is above zero. This relies on put_two_decimals() having removed
  // the sign of "-0.00".
  if (shown.empty() || shown == kDash || shown == "0.00") return nullptr;
  return shown[0] == '-' ? "n" : "p";
}

// The start of a cell showing `shown`, coloured by its sign where `by_sign` asks.
std::string_view cell_start(std::string_view shown, bool by_sign) {
  // The pointer is null for no colour, so it is tested before its first letter is read. The views
  // returned are of string literals and stay valid for the life of the program.
  const char* cls = by_sign ? sign_class(shown) : nullptr;
  if (!cls) return "<td>";
  return cls[0] == 'n' ? "<td class=n>" : "<td class=p>";
}

// `shown` goes in as it stands, without escaping, so it has to be a figure or HTML already. The
// cell is not closed: HTML lets the end tag of a cell be left out, and the next cell or row ends
// it.
void append_cell(std::string& out, const std::string& shown, bool by_sign) {
  out += cell_start(shown, by_sign);
  out += shown;
}

// The cell of two_decimals(value), as append_cell writes it, at `p`: at most kMostFixedBytes and
// 12 more.
char* put_cell(char* p, double value, bool by_sign) {
  // The figure is made in a buffer of its own first, because the class in front of it depends on
  // its text. The 12 bytes beyond it are the longest start of a cell, "<td class=n>".
  char shown[kMostFixedBytes];
  const std::string_view text(shown,
                              static_cast<std::size_t>(put_two_decimals(shown, value) - shown));
  return put_text(put_text(p, cell_start(text, by_sign)), text);
}

// Writes the blank before the attribute too, so calls can follow one another directly after a
// tag's name or another attribute. One decimal is kept, and append_fixed() writes a decimal point
// whatever the locale, as SVG needs.
void append_coordinate(std::string& out, const char* name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_fixed(out, value, 1);
  out += '"';
}

// The label is put into the SVG unescaped, so it has to be HTML already, and it may not hold an
// element such as <i>: an HTML parser ends the SVG at that tag and the rest of the chart would
// fall out of it.
struct ChartBar {
  std::string label;
  double value;  // NaN: no bar, a dash
};

// A horizontal bar chart as inline SVG: a label and a bar per row, the figure at the bar's end.
// `by_sign` draws from a zero line in the middle, positive bars green to the right and negative
// ones red to the left; otherwise every bar starts at the left and is blue.
void append_chart(std::string& out, std::string_view caption, std::span<const ChartBar> bars,
                  bool by_sign, double label_width) {
  // Lengths are in units of the viewBox. kFigureRoom is kept free for the figure at a bar's end:
  // on the right in both kinds of chart, and on the left as well when bars can run that way, so
  // that the longest bar's figure stays clear of the labels.
  constexpr double kWidth = 330, kRow = 16, kBar = 11, kTop = 3, kFigureRoom = 42;
  const double height = kTop * 2 + kRow * static_cast<double>(bars.size());
  // With label_width 30, a chart by sign has left 72, right 288, its zero line at 180 and 108
  // units of room to either side; one without signs has left 36, zero at 36 and 252 units of room.
  const double left = label_width + (by_sign ? kFigureRoom : 6);
  const double right = kWidth - kFigureRoom;
  const double zero = by_sign ? (left + right) / 2 : left;
  const double room = by_sign ? (right - left) / 2 : right - left;
  // The scale comes from the largest absolute value, so positive and negative bars of one chart
  // can be compared. Values that are not finite are passed over, as a single infinity would shrink
  // the other bars to nothing.
  double largest = 0;
  for (const ChartBar& bar : bars) {
    if (std::isfinite(bar.value)) largest = std::max(largest, std::abs(bar.value));
  }

  out += "<figure><figcaption>";
  // The caption is written twice, as text and as a quoted attribute, and escaped in neither place.
  // Callers pass literals without markup or quotes.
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
    // Taken from the value, not from the figure shown, so a small loss such as -0.004, shown as
    // "0.00" and without a bar, still has its figure left of the zero line.
    const bool negative = std::isfinite(bar.value) && bar.value < 0;
    double length = 0;
    // The test for `largest` avoids dividing zero by zero when the values are all 0 or missing. By
    // sign and with label_width 30, where the largest value is 2.5, a value of -1.25 gets 1.25 /
    // 2.5 * 108 = 54 units.
    if (std::isfinite(bar.value) && largest > 0) length = std::abs(bar.value) / largest * room;
    const char* cls = by_sign ? sign_class(shown) : "f";
    // No bar for a missing value or zero, and none for a value whose figure rounds to "0.00",
    // where sign_class() gives null; the null may not reach the class attribute below.
    if (length > 0 && cls) {
      out += "<rect class=\"";
      out += cls;
      out += '"';
      // A rectangle's x is its left edge and its width may not be negative, so a bar for a loss
      // starts `length` left of the zero line: with zero at 180 and length 54 it runs from 126 to
      // 180.
      append_coordinate(out, "x", negative ? zero - length : zero);
      append_coordinate(out, "y", top);
      append_coordinate(out, "width", length);
      append_coordinate(out, "height", kBar);
      out += "/>";
    }
    // A negative figure ends three units left of its bar and a positive one starts three units
    // right of it. A missing value has length 0, so its dash stands just right of the zero line.
    out += negative ? "<text text-anchor=\"end\"" : "<text";
    append_coordinate(out, "x", negative ? zero - length - 3 : zero + length + 3);
    append_coordinate(out, "y", baseline);
    out += '>';
    out += shown;
    out += "</text>\n";
  }
  out += "</svg></figure>\n";
}

// Neither element is closed: the next <dt>, <dd> or the end of the list does it. The caller writes
// the value right after this.
void append_heading_row(std::string& out, const char* term) {
  out += "<dt>";
  out += term;
  out += "<dd>";
}

// An empty name means that no name was asked for, and is shown as "any" rather than as an empty
// field.
void append_name_or_any(std::string& out, std::string_view name) {
  if (name.empty()) {
    out += "<i>any</i>";
  } else {
    append_escaped(out, name);
  }
}

// Exactly 1 takes the singular, so 0 gives "0 boards". The words are written unescaped.
void append_count(std::string& out, std::size_t count, const char* one, const char* many) {
  append_int(out, static_cast<std::int64_t>(count));
  out += ' ';
  out += count == 1 ? one : many;
}

// The mean `sum` / `boards` of whole numbers with one decimal, halves rounded up: there are tens
// of thousands of these cells, and whole numbers keep them cheap and exact. At most 22 bytes.
char* put_tenths(char* p, std::uint64_t sum, std::uint32_t boards) {
  // Twenty times the sum over twice the boards is ten times the mean, and adding `boards` first
  // adds one half before the division cuts off. A sum of 61 over 4 boards, 15.25, gives (1220 + 4)
  // / 8 = 153, so "15.3". `boards` may not be 0; put_hand_cells() returns before it comes to that.
  const std::uint64_t tenths = (sum * 20 + boards) / (2 * std::uint64_t{boards});
  p = put_int(p, static_cast<std::int64_t>(tenths / 10));
  *p++ = '.';
  *p++ = static_cast<char>('0' + tenths % 10);
  return p;
}

// The cells of the hands a row's call was made with: "15–17 (15.8)" and "3.1-3.2-3.4-3.3 bal.
// 88%", or dashes when no board of the row has a valid deal.
constexpr std::size_t kMostHandCellsBytes = 256;
// Writes two cells, as many as the headings "HCP" and "Shape", also when there is nothing to show,
// so the rows stay aligned. The empty tally has to be turned away first because the divisions
// below are by hand.boards.
char* put_hand_cells(char* p, const HandTally& hand) {
  if (hand.boards == 0) {
    p = put_text(p, "<td>");
    p = put_text(p, kDash);
    p = put_text(p, "<td>");
    return put_text(p, kDash);
  }
  p = put_text(p, "<td>");
  p = put_int(p, hand.hcp_min);
  // A single strength is shown as one number, "15 (15.0)", and a range only where the least and
  // the most differ.
  if (hand.hcp_max != hand.hcp_min) {
    p = put_text(p, kDash);
    p = put_int(p, hand.hcp_max);
  }
  p = put_text(p, " (");
  p = put_tenths(p, hand.hcp_sum, hand.boards);
  p = put_text(p, ")<td>");
  // The four mean lengths come in the order of length_sum, separated by plain hyphens. They are
  // rounded one by one, so the lengths shown need not add up to exactly 13.0.
  for (int suit = 0; suit < 4; ++suit) {
    if (suit > 0) *p++ = '-';
    p = put_tenths(p, hand.length_sum[suit], hand.boards);
  }
  p = put_text(p, " bal. ");
  // A whole per cent with halves rounded up, by the method of put_tenths(): 7 balanced hands of 8
  // are 87.5 %, and (1400 + 8) / 16 gives 88. The product is made in 64 bits so that many boards
  // cannot overflow it.
  p = put_int(p,
              (std::int64_t{hand.balanced} * 200 + hand.boards) / (2 * std::int64_t{hand.boards}));
  *p++ = '%';
  return p;
}

// The form for callers that append to a string; begin_node() uses put_hand_cells() directly inside
// its own row buffer. The buffer's size is the bound both rely on, so a longer cell needs a larger
// kMostHandCellsBytes.
void append_hand_cells(std::string& out, const HandTally& hand) {
  char text[kMostHandCellsBytes];
  out.append(text, put_hand_cells(text, hand));
}

// A row that leads to its boards: the first of them (board indexes) and, when there are more,
// how many in all. At most kMostBoardRowBytes: a blank and ten digits a board, and 40 more.
constexpr std::size_t kMostBoardRowBytes = 11 * kMostBoardsListed + 40;
// Writes just the opening tag of the row. The attributes are read by the page's script: data-b
// holds the indexes it lists on a click, and data-n, the full count, lets it add "and 5 more" when
// 5 boards are not among those listed.
char* put_board_row(char* p, std::span<const std::uint32_t> boards, std::size_t count,
                    std::vector<bool>& shown) {
  // A row without boards gets a plain tag; an empty data-b would make it clickable and the script
  // would list a board that is not there.
  if (boards.empty()) return put_text(p, "<tr>");
  p = put_text(p, "<tr data-b=\"");
  // The cut keeps the row within kMostBoardRowBytes, however many boards the caller hands over.
  const std::size_t n = std::min(boards.size(), kMostBoardsListed);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) *p++ = ' ';
    p = put_int(p, boards[i]);
    // Marking is what brings the board into the data island. `shown` is indexed by board and needs
    // an entry for each index in the row. Boards beyond the cut are not marked, so the island
    // stays as small as the page allows.
    shown[boards[i]] = true;
  }
  if (count > n) {
    p = put_text(p, "\" data-n=\"");
    p = put_int(p, static_cast<std::int64_t>(count));
  }
  return put_text(p, "\">");
}

// Appends the same tag to a string, through a buffer on the stack of the largest size a row can
// have.
void append_board_row(std::string& out, std::span<const std::uint32_t> boards, std::size_t count,
                      std::vector<bool>& shown) {
  char text[kMostBoardRowBytes];
  out.append(text, put_board_row(text, boards, count, shown));
}

// The divisors are taken from `boards`, so a row with none shows dashes instead of averages.
struct SummaryRow {
  const char* name;
  double imps;
  std::int32_t boards;
};

// `shown` is null when the boards' records were not kept; the rows then lead nowhere and the HCP
// and Shape columns are left out. The heading, the start of the row and the hand cells all test
// the same pointer and have to agree, or the columns shift. `par` governs its column in the same
// two places.
void append_opening_table(std::string& out, const char* title, const OpeningTable& table,
                          std::vector<bool>* shown, bool par) {
  const std::int32_t all = table.total();
  out += "<div><h3>";
  out += title;
  out += " (";
  append_count(out, static_cast<std::size_t>(all), "opening", "openings");
  out += ")</h3>\n";
  // Leaves before the charts as well: without openings there would be a heading row and two empty
  // drawings. The <div> has to be closed here because the end of the function is not reached.
  if (all == 0) {
    out += "<p>No openings.</p></div>\n";
    return;
  }
  out += "<table><tr><th>Opening<th>Boards<th>Frequency (%)<th>Average IMPs";
  if (par) out += "<th>Against par";
  out += shown ? "<th>Contribution<th>HCP<th>Shape\n" : "<th>Contribution\n";
  std::vector<ChartBar> frequency, average;
  for (int i = 0; i < kOpeningRows; ++i) {
    const std::int32_t num = table.num[i];
    // Calls that did not occur are left out of the table and of both charts, which therefore list
    // the same calls in the same order.
    if (num == 0) continue;
    // Where 4 of 20 openings were this call and won 10 IMPs, the share is 20.00, the mean 10 / 4 =
    // 2.50 and the contribution 10 / 20 = 0.50, which is the mean times the share.
    const double share = quotient(100.0 * num, all);
    const double mean = quotient(table.imps[i], num);
    if (shown) {
      append_board_row(out, table.boards[i], static_cast<std::size_t>(num), *shown);
    } else {
      out += "<tr>";
    }
    out += "<td>";
    out += call_name(i);
    out += "<td>";
    append_int(out, num);
    append_cell(out, two_decimals(share), false);
    append_cell(out, two_decimals(mean), true);
    // Divided by par_num and not by `num`, since a board without a par counts among the openings
    // but not here. A call none of whose boards has a par shows a dash.
    if (par) append_cell(out, two_decimals(quotient(table.par_imps[i], table.par_num[i])), true);
    append_cell(out, two_decimals(quotient(table.imps[i], all)), true);
    if (shown) append_hand_cells(out, table.hands[i]);
    out += '\n';
    frequency.push_back({std::string(call_name(i)), share});
    average.push_back({std::string(call_name(i)), mean});
  }
  out += "</table>\n";
  append_chart(out, "Frequency (%)", frequency, false, 30);
  append_chart(out, "Average IMPs", average, true, 30);
  out += "</div>\n";
}

// Indexed by Role, which goes round the table from the player: left-hand opponent, partner,
// right-hand opponent. kCallers below has the same order, and both have to follow any change of
// Role.
const char* const kDealerTitles[4] = {"Dealer: Player", "Dealer: Left-hand Opponent",
                                      "Dealer: Partner", "Dealer: Right-hand Opponent"};
// The short names, indexed by what role_of() returns or by a caller's number from 0 to 3. They are
// used for callers, dealers and declarers alike.
const char* const kCallers[4] = {"Player", "LHO", "Partner", "RHO"};

// A table's result as a swing's row shows it: "4S\u00d7 by Partner" and "=", "+1", "\u22122"; a
// passed-out board "Passed out"; dashes where nothing is known.
void append_result_cells(std::string& out, const TableResult& result, Seat player_seat) {
  // Each way out of this function has written exactly two cells, contract and result, because the
  // swing table's heading counts on two. A passed-out board leaves the second one empty.
  if (result.kind == TableResult::Kind::kPassedOut) {
    out += "<td>Passed out<td>";
    return;
  }
  if (!result.is_contract()) {
    out += "<td>";
    out += kDash;
    out += "<td>";
    out += kDash;
    return;
  }
  out += "<td>";
  out += static_cast<char>('0' + result.level);
  // The strain is kept as one letter, and "N" alone is spelled out, as "NT". The sign for a double
  // follows the strain, and two of them show a redouble.
  out += result.strain == 'N' ? "NT" : std::string(1, result.strain);
  if (result.doubled == 1) out += "\u00d7";
  if (result.doubled == 2) out += "\u00d7\u00d7";
  out += " by ";
  // The declarer's seat is turned into a role seen from the player's seat, so the same seat can be
  // "Partner" on one board and "LHO" on another.
  out += kCallers[role_of(result.declarer, player_seat)];
  out += "<td>";
  // A negative number of tricks means that it is not known. The contract is still shown and only
  // the result becomes a dash.
  if (result.tricks < 0) {
    out += kDash;
    return;
  }
  // Level plus six is the number of tricks contracted for. In 4S, 10 tricks give 10 - 6 - 4 = 0
  // and "=", 12 give "+2", and 9 give -1, written with a true minus sign in front of the positive
  // number.
  const int over = result.tricks - 6 - result.level;
  if (over == 0) {
    out += '=';
  } else if (over > 0) {
    out += '+';
    append_int(out, over);
  } else {
    out += "\u2212";
    append_int(out, -over);
  }
}

// Indexed by the number vulnerable_for() returns. breakdowns() also pairs these words with the
// entries of its vulnerability array, so that array has to keep the same order.
const char* const kVulnerableWords[4] = {"None", "We", "They", "Both"};

// The vulnerability seen from the player's side: none, we, they, both.
int vulnerable_for(Vulnerable v, Seat player_seat) {
  // Even seats are North and South, odd ones East and West. With East-West vulnerable and the
  // player sitting East, `we` is true and `they` false, so the result is 1, "We"; for a player in
  // the North the same board gives 2, "They".
  const Vulnerability sides = vulnerability_of(v);
  const bool north_south = player_seat % 2 == 0;
  const bool we = north_south ? sides.north_south : sides.east_west;
  const bool they = north_south ? sides.east_west : sides.north_south;
  return we && they ? 3 : we ? 1 : they ? 2 : 0;
}

// `list` holds board indexes, in the order in which the rows are to appear. `shown` needs an entry
// for each of them, and the marks made here are why the boards of this table can be opened in a
// diagram.
void append_swing_table(std::string& out, const char* title, const std::vector<std::uint32_t>& list,
                        const BoardRecords& records, bool teams, std::vector<bool>& shown) {
  out += "<h3>";
  out += title;
  out += "</h3>\n";
  if (list.empty()) {
    out += "<p>None.</p>\n";
    return;
  }
  out += "<table><tr><th>File<th>Board<th>Dealer<th>Vul.<th>Contract<th>Result";
  if (teams) out += "<th>Other room<th>Result";
  out += "<th>IMPs\n";
  for (const std::uint32_t i : list) {
    const BoardRecord& r = records.boards[i];
    // The mark and the data-i attribute below belong together: the script opens the diagram of the
    // board with that index, and finds it only if the island holds the board.
    shown[i] = true;
    out += "<tr data-file=\"";
    // File names and board numbers come from the files read, so they are escaped here, inside
    // quoted attributes, as well as in the cells.
    append_escaped(out, records.file_name(records.file_of(i)));
    out += "\" data-board=\"";
    append_escaped(out, records.board_number(r));
    out += "\" data-i=\"";
    append_int(out, i);
    out += "\"><td>";
    append_escaped(out, records.file_name(records.file_of(i)));
    out += "<td>";
    append_escaped(out, records.board_number(r));
    out += "<td>";
    // A negative dealer means that it is not known. It has to be tested before role_of(), whose
    // result is used as an index.
    out += r.dealer >= 0 ? kCallers[role_of(r.dealer, r.player_seat)] : kDash;
    out += "<td>";
    out += kVulnerableWords[vulnerable_for(r.vulnerable, r.player_seat)];
    append_result_cells(out, r.result, r.player_seat);
    if (teams) {
      // A room below 0 marks a board without a result from another room. The two empty cells keep
      // the IMPs under their heading in a table where only some of the boards have one.
      if (r.room >= 0) {
        append_result_cells(out, r.other, r.player_seat);
      } else {
        out += "<td><td>";
      }
    }
    append_cell(out, two_decimals(r.imps), true);
    out += '\n';
  }
  out += "</table>\n";
}

// The columns of a breakdown's row: boards, IMPs and IMPs per board, declaring and defending,
// and with `passed_out` the boards passed out.
void append_breakdown_cells(std::string& out, const BreakdownRow& row, bool passed_out) {
  // The order of the three pointers is the order of the column groups in append_breakdown_head().
  // With `passed_out` false the third is left out in both, so the flag has to be the same in both
  // calls.
  const SideTally* sides[3] = {&row.declaring, &row.defending, &row.passed_out};
  for (int s = 0; s < (passed_out ? 3 : 2); ++s) {
    out += "<td>";
    append_int(out, sides[s]->boards);
    append_cell(out, two_decimals(sides[s]->imps), true);
    // A side without boards shows 0 boards, "0.00" IMPs when its sum is zero, and a dash as its
    // average.
    append_cell(out, two_decimals(quotient(sides[s]->imps, sides[s]->boards)), true);
  }
  out += '\n';
}

// Two heading rows: the first groups the columns by three with colspan, the second names them. The
// first cell of the upper row is empty and stands above the name column.
void append_breakdown_head(std::string& out, const char* first, bool passed_out) {
  out += "<table><tr><th><th colspan=3>Declaring<th colspan=3>Defending";
  if (passed_out) out += "<th colspan=3>Passed out";
  out += "\n<tr><th>";
  out += first;
  for (int s = 0; s < (passed_out ? 3 : 2); ++s) out += "<th>Boards<th>IMPs<th>Per board";
  out += '\n';
}

// The row is pointed to and not copied, so the breakdowns have to outlive the line. Within
// breakdowns() they do, as its argument lives until the call returns.
struct BreakdownLine {
  std::string name;  // HTML already
  const BreakdownRow* row;
};

// A breakdown as a table and a chart of its IMPs per board declaring and defending.
void append_breakdown(std::string& out, const char* title, const char* first,
                      const std::vector<BreakdownLine>& lines, bool passed_out, bool charts) {
  out += "<div><h3>";
  out += title;
  out += "</h3>\n";
  append_breakdown_head(out, first, passed_out);
  // The bars are gathered while the rows are written, so the charts follow the table's order. A
  // side without boards goes in as NaN and shows a dash.
  std::vector<ChartBar> declaring, defending;
  for (const BreakdownLine& line : lines) {
    out += "<tr><td>";
    out += line.name;
    append_breakdown_cells(out, *line.row, passed_out);
    declaring.push_back(
        {line.name, quotient(line.row->declaring.imps, line.row->declaring.boards)});
    defending.push_back(
        {line.name, quotient(line.row->defending.imps, line.row->defending.boards)});
  }
  out += "</table>\n";
  // The name of a line becomes a bar's label here, so a caller whose names hold an element such as
  // <i> passes `charts` false, as the table by file does.
  if (charts) {
    append_chart(out, "Declaring, IMPs per board", declaring, true, 90);
    append_chart(out, "Defending, IMPs per board", defending, true, 90);
  }
  out += "</div>\n";
}

// The running total as a line over the boards, with its zero line and its ends labelled.
void append_running_total(std::string& out,
                          const std::vector<std::pair<std::uint32_t, float>>& points) {
  out += "<div><h3>Running total</h3>\n";
  if (points.empty()) {
    out += "<p>No boards.</p></div>\n";
    return;
  }
  // The picture's size is also spelled out in the viewBox, width and height of the text below, so
  // a change of kWidth or kHeight has to be made there too. The margins leave room for the labels
  // on the left and for the closing line of text at the bottom.
  constexpr double kWidth = 640, kHeight = 180, kLeft = 48, kRight = 8, kTop = 8, kBottom = 20;
  // Starting both at 0 keeps the zero line inside the picture, even when the total is above or
  // below zero from the first board to the last.
  double low = 0, high = 0;
  for (const auto& p : points) {
    low = std::min(low, static_cast<double>(p.second));
    high = std::max(high, static_cast<double>(p.second));
  }
  // A total that stays at 0 throughout would make high - low zero, and y() would divide by it.
  if (high == low) high = low + 1;
  const double boards = points.back().first;
  // The horizontal scale runs from 0 to the board number of the last point, which lands on 48 +
  // 584 = 632, the right margin. That number is the divisor, so it may not be 0.
  const auto x = [&](double n) { return kLeft + (kWidth - kLeft - kRight) * n / boards; };
  const auto y = [&](double v) {
    return kTop + (kHeight - kTop - kBottom) * (high - v) / (high - low);
  };
  out +=
      "<figure><figcaption>IMPs won so far, board by board</figcaption><svg viewBox=\"0 0 640 "
      "180\" "
      "width=\"640\" height=\"180\" role=\"img\" aria-label=\"Running total of IMPs\"><line "
      "class=\"z\"";
  append_coordinate(out, "x1", kLeft);
  append_coordinate(out, "y1", y(0));
  append_coordinate(out, "x2", kWidth - kRight);
  append_coordinate(out, "y2", y(0));
  out += "/><polyline points=\"";
  // The line starts at no boards and a total of 0, so the first board's gain or loss is drawn as a
  // step of its own.
  append_fixed(out, x(0), 1);
  out += ',';
  append_fixed(out, y(0), 1);
  for (const auto& p : points) {
    out += ' ';
    append_fixed(out, x(p.first), 1);
    out += ',';
    append_fixed(out, y(p.second), 1);
  }
  out += "\"/>";
  const std::pair<double, const char*> labels[] = {{high, "start"}, {low, "start"}};
  for (const auto& [value, anchor] : labels) {
    out += "<text text-anchor=\"end\"";
    append_coordinate(out, "x", kLeft - 4);
    // The label is moved down four units because y is the baseline of the text; this puts the
    // middle of the figure at about the height it stands for.
    append_coordinate(out, "y", y(value) + 4);
    out += '>';
    out += two_decimals(value);
    out += "</text>";
    (void)anchor;
  }
  out += "<text text-anchor=\"end\"";
  append_coordinate(out, "x", kWidth - kRight);
  append_coordinate(out, "y", kHeight - 4);
  out += '>';
  append_count(out, points.back().first, "board", "boards");
  out += ", ";
  out += two_decimals(points.back().second);
  out += " IMPs</text></svg></figure>\n</div>\n";
}

// The most files and partners a breakdown lists on the page; the JSON report has them all.
constexpr std::size_t kMostFilesShown = 200;
// breakdowns() spells out this number in the title "By partner (the 15 with most boards)", so both
// change together. The list is simply cut after its first entries, so it has to arrive with the
// busiest partners first for that title to hold.
constexpr std::size_t kMostPartnersShown = 15;

// Whether `text` goes into the data island as it is, between quotes: most texts are plain ASCII
// that needs no escape at all.
bool island_plain(std::string_view text) {
  // The quotation mark and backslash have a meaning in JSON, and '<', '>' and '&' in HTML. Bytes
  // from 0x7F up are refused too, so that text beyond ASCII takes the longer way through
  // append_json_string(). An empty text is plain.
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      return false;
    }
  }
  return true;
}

// A text for the data island: a JSON string whose '<', '>' and '&' are written as escapes, so
// that the island's element holds it as plain text.
void append_island_string(std::string& out, std::string_view text) {
  if (island_plain(text)) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // The second step may work on the finished JSON string, since '<', '>' and '&' are no part of
  // JSON's own syntax and can stand only for themselves. JSON.parse() turns the escapes back, so
  // the script sees the original text.
  std::string json;
  append_json_string(json, text);
  for (const char c : json) {
    switch (c) {
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default: out += c;
    }
  }
}

// A text of a row of the island, ready to be written: plain, to be put between quotes, or as
// append_island_string writes it, kept in `quoted`.
struct IslandText {
  // A view into the text given to the constructor, not a copy: that text has to live until put()
  // has been called.
  std::string_view plain_text;  // empty where the text needs escapes
  std::string quoted;

  // Exactly one of the two members is used. `quoted` holds at least its two quotation marks when
  // it is used, so its being empty is a sure sign of a plain text, an empty text included, which
  // put() writes as two quotation marks.
  explicit IslandText(std::string_view text) {
    if (island_plain(text)) {
      plain_text = text;
    } else {
      append_island_string(quoted, text);
    }
  }
  // The most it takes written.
  std::size_t size() const { return quoted.empty() ? plain_text.size() + 2 : quoted.size(); }
  // Writes exactly size() bytes, without checking for room. Callers add up size() first and make
  // the room.
  char* put(char* p) const {
    if (!quoted.empty()) return put_text(p, quoted);
    *p++ = '"';
    p = put_text(p, plain_text);
    *p++ = '"';
    return p;
  }
};

// A record's calls for the island: a letter a call (a to z for the calls 0 to 25, A to L for 26
// to 37), an alerted one followed by '!'. At most two bytes a call and the quotes.
char* put_island_calls(char* p, std::string_view calls) {
  *p++ = '"';
  // Each byte holds the call's number and a flag for an alert. Number 4, 1NT, becomes "e", and an
  // alerted pass, number 35, becomes "J!". The script's call() and calls() read this back, so the
  // letters may be changed only in both places.
  for (const char c : calls) {
    const int call = static_cast<std::uint8_t>(c) & RecordCall::kIndexMask;
    *p++ = static_cast<char>(call < 26 ? 'a' + call : 'A' + call - 26);
    if (static_cast<std::uint8_t>(c) & RecordCall::kAlerted) *p++ = '!';
  }
  *p++ = '"';
  return p;
}

// The island's row of board `i`, its table numbered as `table_of` numbers the tables shown;
// `first` for the first row.
void append_island_board(std::string& out, const BoardRecords& records, std::uint32_t i,
                         const std::vector<std::uint32_t>& table_of, bool first) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The places of the values in the row are the script's b[0] to b[16], which it reads by number.
  // A new value can go only at the end; one put in between would shift what the script reads.
  const BoardRecord& r = records.boards[i];
  const IslandText board(records.board_number(r));
  // Kept in a variable because IslandText holds a view of a plain text; it has to outlive `lead`,
  // which is written much further down.
  const std::string lead_text = records.lead(i);
  const IslandText lead(lead_text);
  const std::string_view calls = records.auction(r);
  const auto explained = records.explanations_of(i);
  std::vector<IslandText> explanations;
  explanations.reserve(explained.size());
  // The fixed parts: fewer than 64 bytes of separators, eleven numbers of at most 20 bytes, the
  // deal's 26 digits, a float and two contracts.
  constexpr std::size_t kFixed = 64 + 11 * 20 + 26 + kMostJsonFloatBytes + 2 * 4;
  // The bound has to cover all that is written below, since the put functions do not check. A call
  // takes up to two bytes, for its letter and its mark of an alert, and the two at the end are the
  // quotes around the calls.
  std::size_t most = kFixed + board.size() + lead.size() + 2 * calls.size() + 2;
  for (const auto& [call, text] : explained) {
    // For each explanation four bytes of separators (a comma, two quotation marks and a colon) and
    // a number of at most 20, plus its text. The texts are kept in `explanations` for the writing
    // below, in the same order as `explained`.
    most += 4 + 20 + explanations.emplace_back(text).size();
  }
  // The string is made longer by the bound, filled through a plain pointer and cut back at the end
  // to what was used. Nothing may append to `out` in between, since its storage could move and
  // leave `p` pointing at the old one.
  const std::size_t at = out.size();
  out.resize(at + most);
  char* p = out.data() + at;
  p = put_text(p, first ? "\n[" : ",\n[");
  p = put_int(p, table_of[r.table]);
  *p++ = ',';
  p = board.put(p);
  *p++ = ',';
  p = put_int(p, r.dealer);
  *p++ = ',';
  p = put_int(p, static_cast<int>(r.vulnerable));
  p = put_text(p, ",\"");
  // Two bits for each card's owner, four cards a byte, written with the high digit first as the
  // script's owner() expects: card 5, the nine of spades, is in byte 1, bits 2 and 3. Without a
  // valid deal the string is empty, and the diagram shows a dash for each hand.
  if (r.deal_valid()) {
    for (const std::uint8_t byte : r.deal.packed) {
      *p++ = kHex[byte >> 4];
      *p++ = kHex[byte & 0xF];
    }
  }
  p = put_text(p, "\",");
  p = put_island_calls(p, calls);
  *p++ = ',';
  p = put_int(p, r.player_seat);
  p = put_text(p, ",\"");
  p = r.result.put_contract_text(p);
  p = put_text(p, "\",");
  // The script takes a number below 0 as "no declarer" and leaves out "by North", so -1 is written
  // where there is no contract.
  p = put_int(p, r.result.is_contract() ? r.result.declarer : -1);
  *p++ = ',';
  p = put_int(p, r.result.tricks);
  *p++ = ',';
  p = put_json_float(p, r.imps);
  *p++ = ',';
  p = lead.put(p);
  // Entries 12 to 15 are left out where nothing needs them, and the script tests the row's length
  // before it reads them. A board with explanations but no other room still has them, as an empty
  // contract and -1, so that the explanations land at entry 16.
  if (r.room >= 0 || !explained.empty()) {
    *p++ = ',';
    p = put_int(p, r.room);
    p = put_text(p, ",\"");
    if (r.room >= 0) p = r.other.put_contract_text(p);
    p = put_text(p, "\",");
    p = put_int(p, r.room >= 0 && r.other.is_contract() ? r.other.declarer : -1);
    *p++ = ',';
    p = put_int(p, r.room >= 0 ? r.other.tricks : -1);
  }
  if (!explained.empty()) {
    p = put_text(p, ",{");
    for (std::size_t e = 0; e < explained.size(); ++e) {
      if (e > 0) *p++ = ',';
      *p++ = '"';
      // The key is a number in quotation marks, as JSON allows only strings as keys. The script
      // looks it up by the place of the call in the auction, counted from 0.
      p = put_int(p, explained[e].first);
      p = put_text(p, "\":");
      p = explanations[e].put(p);
    }
    *p++ = '}';
  }
  *p++ = ']';
  // Cuts off the part of the bound that was not needed; otherwise the row would be followed by
  // zero bytes, which JSON does not allow.
  out.resize(static_cast<std::size_t>(p - out.data()));
}

// The boards' rows of an island are shared with a second thread from this many on: below it
// the thread costs more than it saves.
constexpr std::size_t kLeastBoardsShared = 4096;

// The boards shown a run of the island's rows and places holds, where two threads write them:
// some 50 KB of rows.
constexpr std::size_t kBoardsARun = 512;

}  // namespace

void HtmlReport::begin_report() {
  std::string& out = out_.text();
  const ReportHeading& h = heading_;
  // The charset comes first because browsers look for it only near the start of a page. The policy
  // follows before the style and the scripts, since a policy in a meta element does not govern
  // what stands before it.
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += kPolicyStart;
  // kPolicyStart ends within an opened quotation mark, so a hash goes in bare, "' '" parts two of
  // them and the "'" after this block closes the last.
  out += kScriptHash;
  if (!g_files_.dd.empty()) {
    out += "' '";
    out += kDdScriptHash;
  }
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
  // No opponents named means any. The loop below then has nothing to do, so the word appears once
  // and without a comma.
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
  if (h.against_par) {
    out += ", ";
    append_count(out, h.files.against_par, "file counted against par", "files counted against par");
  }
  out += '\n';
  // Files without a place in the count are listed with their kind, and the row is missing when
  // there are none. The names and kinds are escaped, as they may come from the files.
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
  if (h.against_par) {
    out += ", ";
    append_int(out, static_cast<std::int64_t>(h.boards_against_par));
    out +=
        " of them scored against par (their files have no IMPs: the IMPs of the score "
        "against the par of the deal)";
  }
  out += '\n';
  // At 0 or 1 no node is left out, so nothing is said. The sentence has to match the test in
  // begin_node(), which also spares the roots.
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

  // The divisor of the shares: the boards that had a declarer. When there are none the shares
  // become dashes.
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
    // The sign is added only to a figure, so that a missing share reads as a dash and not as a
    // dash followed by " %".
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
  // Called between whole pieces of the page, so that a long report does not have to be held in
  // memory at once. `out` refers to the text being filled, so it can be used again afterwards.
  out_.flush_if_full();
}

namespace {

// A row of the double-dummy section: the sums of some declarer roles, with the sign that makes
// the tricks the player's side's.
struct DdLine {
  const char* name;
  DdRoleTally sum;
  int sign;  // 1 when the player's side declared, -1 when it defended
};

// Adds up field by field, so a counter added to DdRoleTally has to be added here as well, or it
// stays at its initial value in the table. Averages are made from these sums afterwards; averaging
// the roles' averages would give a role with few boards too much weight.
DdRoleTally dd_sum(const DdSummary& d, std::initializer_list<Role> roles) {
  DdRoleTally sum;
  for (const Role r : roles) {
    const DdRoleTally& t = d.role[r];
    sum.boards += t.boards;
    sum.play_boards += t.play_boards;
    sum.play_tricks += t.play_tricks;
    sum.lead_boards += t.lead_boards;
    sum.lead_tricks += t.lead_tricks;
    sum.costly_leads += t.costly_leads;
    sum.par_boards += t.par_boards;
    sum.contract_imps += t.contract_imps;
    sum.score_boards += t.score_boards;
    sum.score_imps += t.score_imps;
  }
  return sum;
}

}  // namespace

void HtmlReport::double_dummy(const DdSummary& d) {
  std::string& out = out_.text();
  out +=
      "<section id=\"double-dummy\">\n<h2>Against double dummy</h2>\n"
      "<table><tr><th><th>Boards analysed<th>Tricks per board<th>IMPs per board, contract "
      "against par<th>IMPs per board, score against par\n";
  // The roles are those of the declarer. The player's side defends when an opponent declares, so
  // those two rows together make "Defending", with the sign turned.
  const DdLine lines[] = {
      {"Declaring", dd_sum(d, {kPlayer, kPartner}), 1},
      {"Defending", dd_sum(d, {kLeftHandOpponent, kRightHandOpponent}), -1},
      {"Player as declarer", dd_sum(d, {kPlayer}), 1},
      {"Partner as declarer", dd_sum(d, {kPartner}), 1},
  };
  for (const DdLine& line : lines) {
    out += "<tr><th>";
    out += line.name;
    out += "<td>";
    append_int(out, line.sum.boards);
    // Where the opponents took 3 tricks more than double dummy on 12 boards, the defence gets -3 /
    // 12 = -0.25. The IMPs in the next two cells are not turned, since they are already counted
    // for the player's side. Each average has a divisor of its own, because not every board has
    // the data for all three.
    append_cell(out, two_decimals(quotient(line.sign * line.sum.play_tricks, line.sum.play_boards)),
                true);
    append_cell(out, two_decimals(quotient(line.sum.contract_imps, line.sum.par_boards)), true);
    append_cell(out, two_decimals(quotient(line.sum.score_imps, line.sum.score_boards)), true);
    out += '\n';
  }
  out +=
      "</table>\n<h3>Opening leads</h3>\n<table><tr><th><th>Leads analysed<th>Tricks per "
      "lead<th>Leads that cost a trick\n";
  // The opening lead comes from declarer's left, so the player leads when the right-hand opponent
  // declares, and the partner when the left-hand opponent does.
  const DdLine leads[] = {
      {"Player", dd_sum(d, {kRightHandOpponent}), -1},
      {"Partner", dd_sum(d, {kLeftHandOpponent}), -1},
      {"Both", dd_sum(d, {kLeftHandOpponent, kRightHandOpponent}), -1},
  };
  for (const DdLine& line : leads) {
    out += "<tr><th>";
    out += line.name;
    out += "<td>";
    append_int(out, line.sum.lead_boards);
    // The tally counts what the leads gave to declarer, and the minus sign makes that the leader's
    // loss: 5 tricks given on 20 leads show as -0.25.
    append_cell(out, two_decimals(quotient(-line.sum.lead_tricks, line.sum.lead_boards)), true);
    const std::string share =
        two_decimals(quotient(100.0 * line.sum.costly_leads, line.sum.lead_boards));
    append_cell(out, share == kDash ? share : share + " %", false);
    out += '\n';
  }
  out += "</table>\n<p>Passed out: ";
  append_count(out, static_cast<std::size_t>(d.passed_out.par_boards), "board", "boards");
  out += " with a par, ";
  out += two_decimals(d.passed_out.contract_imps);
  out += " IMPs against it.</p>\n";
  out += R"(<ul class="notes">
<li>Each board with a deal of 52 cards is solved double dummy: every hand seen, every card played best. Boards analysed: those with a contract.
<li>Tricks per board: the tricks declarer took against double dummy after the actual opening lead (before it when no lead is recorded); declaring, the player's side's gain; defending, the defenders' (declarer's tricks with the other sign).
<li>Contract against par: the IMPs, for the player's side, between the contract's score with double-dummy tricks and the par score of the deal (dealer and vulnerability as played); score against par: the same for the score actually made.
<li>Opening leads: the leads of the player and the partner against the opponents' contracts. Tricks per lead: what the lead gave declarer against the best lead, 0 or less; a lead that cost a trick gave one or more.
</ul>
</section>
)";
  out_.flush_if_full();
}

void HtmlReport::swings(const Swings& swings) {
  std::string& out = out_.text();
  // The columns for the other room are wanted only when team matches were read. Both tables get
  // the same flag, so they have the same columns.
  const bool teams = heading_.files.team_matches > 0;
  out +=
      "<section id=\"swings\">\n<h2>Biggest swings</h2>\n<ul class=\"notes\">\n"
      "<li>The boards that cost the player's side the most IMPs, and those that brought the "
      "most; a row opens the board's hands and auction.\n</ul>\n";
  append_swing_table(out, "Lost", swings.lost, g_files_.records, teams, shown_);
  append_swing_table(out, "Won", swings.won, g_files_.records, teams, shown_);
  out += "</section>\n";
  out_.flush_if_full();
}

void HtmlReport::breakdowns(const Breakdowns& d) {
  std::string& out = out_.text();
  out +=
      "<section id=\"breakdowns\" class=\"openings\">\n<h2>Breakdowns</h2>\n<ul class=\"notes\">\n"
      "<li>The boards and IMPs of the player's side, declaring (the player or the partner "
      "played the contract) and defending, by kind of contract, strain, doubling, "
      "vulnerability, partner and file.\n</ul>\n";
  static const char* const kKindNames[4] = {"Part score", "Game", "Small slam", "Grand slam"};
  static const char* const kStrainNames[3] = {"No trump", "Majors", "Minors"};
  static const char* const kDoubledNames[3] = {"Undoubled", "Doubled", "Redoubled"};
  // One vector serves the tables in turn. It may be cleared after each call because
  // append_breakdown() has written all it needs by the time it returns.
  std::vector<BreakdownLine> lines;
  for (int i = 0; i < 4; ++i) lines.push_back({kKindNames[i], &d.kind[i]});
  // A passed-out board has no contract, strain or doubling, so these tables have no columns for
  // it; its total is given once in the sentence below. The tables by vulnerability, partner and
  // file can place such a board and do have the columns.
  append_breakdown(out, "By contract", "Contract", lines, false, true);
  out += "<p>Passed out: ";
  append_count(out, static_cast<std::size_t>(d.passed_out.boards), "board", "boards");
  out += ", ";
  out += two_decimals(d.passed_out.imps);
  out += " IMPs.</p>\n";
  lines.clear();
  for (int i = 0; i < 3; ++i) lines.push_back({kStrainNames[i], &d.strain[i]});
  append_breakdown(out, "By strain", "Strain", lines, false, true);
  lines.clear();
  for (int i = 0; i < 3; ++i) lines.push_back({kDoubledNames[i], &d.doubled[i]});
  append_breakdown(out, "By doubling", "Doubling", lines, false, true);
  lines.clear();
  for (int i = 0; i < 4; ++i) lines.push_back({kVulnerableWords[i], &d.vulnerability[i]});
  append_breakdown(out, "By vulnerability", "Vulnerable", lines, true, true);
  // The table by partner appears only when the breakdown was made by partner; the flag and not the
  // length of the list decides.
  if (d.by_partner) {
    lines.clear();
    for (std::size_t i = 0; i < d.partners.size() && i < kMostPartnersShown; ++i) {
      std::string name;
      // The name is escaped here and not later, because append_breakdown() writes names as HTML.
      append_escaped(name, d.partners[i].name);
      lines.push_back({name, &d.partners[i].row});
    }
    append_breakdown(out,
                     d.partners.size() > kMostPartnersShown ? "By partner (the 15 with most boards)"
                                                            : "By partner",
                     "Partner", lines, true, true);
  }
  lines.clear();
  for (std::size_t i = 0; i < d.files.size() && i < kMostFilesShown; ++i) {
    std::string name;
    append_escaped(name, g_files_.records.file_name(d.files[i].file));
    const std::string_view event = g_files_.records.file_event(d.files[i].file);
    // The event's name is set in <i> after the file's, both escaped one by one so that the tags
    // around it survive. With such names the table is written without charts.
    if (!event.empty()) {
      name += " <i>";
      append_escaped(name, event);
      name += "</i>";
    }
    lines.push_back({name, &d.files[i].row});
  }
  append_breakdown(out, "By file", "File", lines, true, false);
  if (d.files.size() > kMostFilesShown) {
    out += "<p>The first ";
    append_int(out, static_cast<std::int64_t>(kMostFilesShown));
    out += " of ";
    append_count(out, d.files.size(), "file", "files");
    out += " are shown; the JSON report lists them all.</p>\n";
  }
  append_running_total(out, d.running);
  out += "</section>\n";
  out_.flush_if_full();
}

void HtmlReport::write_dd_island() {
  const std::vector<BoardDd>& dd = g_files_.dd.boards;
  std::string& out = out_.text();
  static constexpr char kHex[] = "0123456789abcdef";
  out += "<pre id=\"dd-data\" hidden>{";
  bool first = true;
  // Both limits are needed, as the analysis may cover fewer boards than there are marks. Boards
  // that no row shows, or that have no table of results, are passed over, and the script then adds
  // nothing to their diagram.
  for (std::size_t i = 0; i < shown_.size() && i < dd.size(); ++i) {
    if (!shown_[i] || dd[i].table == BoardDd::kNoTable) continue;
    out += first ? "\n\"" : ",\n\"";
    first = false;
    // The board's index is the key of an object, not a place in a list, so the gaps between the
    // boards cost nothing. It is the same number as in data-i, which the second script uses to
    // look it up.
    append_int(out, static_cast<std::int64_t>(i));
    out += "\":[\"";
    // Twenty digits, strain after strain and within each the four seats, for results from 0 to 13,
    // which fit one hexadecimal digit: 13 is "d". The script finds South's tricks in notrump at 4
    // * 4 + 2 = 18, so the order of both loops matters to it.
    for (const auto& strain : g_files_.dd.tables[dd[i].table]) {
      for (const std::int8_t tricks : strain) out += kHex[tricks & 15];
    }
    out += "\",";
    // A par of 0 is a true result, so a missing one is written as null, which the script can tell
    // from it.
    if (dd[i].has_par) {
      append_int(out, dd[i].par_ns);
    } else {
      out += "null";
    }
    out += ',';
    append_int(out, dd[i].tricks);
    out += ',';
    append_int(out, dd[i].after_lead);
    out += ']';
    out_.flush_if_full();
  }
  out += "}</pre>\n";
}

void HtmlReport::write_island() {
  const BoardRecords& records = g_files_.records;
  std::string& out = out_.text();
  // The files and tables of the boards shown, numbered as they first come, and the runs of
  // kBoardsARun boards shown: where each begins, and the board shown before it.
  std::vector<std::uint32_t> file_of(records.files.size(), UINT32_MAX), files;
  // UINT32_MAX means "not numbered yet". table_of leads from a table of the records to its number
  // on the page, and `tables` leads back; table_file holds the file number of each table on the
  // page.
  std::vector<std::uint32_t> table_of(records.tables.size(), UINT32_MAX), tables, table_file;
  std::vector<std::size_t> run_starts, run_lasts;
  std::uint32_t file = 0;  // the boards come file after file
  std::size_t shown_count = 0, first_shown = shown_.size(), last_shown = 0;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (!shown_[i]) continue;
    // A run ends after a number of boards shown, not of indexes, so the runs carry about the same
    // work however thinly the marks lie: 1200 boards shown make runs of 512, 512 and 176.
    if (shown_count % kBoardsARun == 0) {
      run_starts.push_back(i);
      // Kept before last_shown moves on, so it is the board before the run; for the first run it
      // is 0. It lets a thread write the differences of a run without waiting for the run before.
      run_lasts.push_back(last_shown);
    }
    if (shown_count++ == 0) first_shown = i;
    last_shown = i;
    const BoardRecord& r = records.boards[i];
    // The search goes on from the file of the previous board, which is enough because the indexes
    // rise and the boards of a file lie together.
    file = records.file_from(file, i);
    if (file_of[file] == UINT32_MAX) {
      file_of[file] = static_cast<std::uint32_t>(files.size());
      files.push_back(file);
    }
    if (table_of[r.table] == UINT32_MAX) {
      table_of[r.table] = static_cast<std::uint32_t>(tables.size());
      tables.push_back(r.table);
      table_file.push_back(file_of[file]);  // a table's boards all come from one file
    }
  }
  // One more start closes the last run, so run r covers the indexes from run_starts[r] up to
  // run_starts[r + 1]. With no board shown this is the only entry, and the number of runs below is
  // 0.
  run_starts.push_back(shown_.size());
  out += "<pre id=\"board-data\" hidden>{\"f\":[";
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (f > 0) out += ',';
    append_island_string(out, records.file_name(files[f]));
    out_.flush_if_full();
  }
  out += "],\n\"t\":[";

  // The rest is written in pieces: the tables kTablesARun at a time, then the boards' places and
  // then their rows a run of boards at a time, the lists' ends with the first piece after them.
  constexpr std::size_t kTablesARun = 1024;
  // Rounded up, so a rest gets a piece of its own. 1200 boards shown from 300 tables make 1 piece
  // of tables, 3 of places and 3 of rows: piece 0, pieces 1 to 3 and pieces 4 to 6.
  const std::size_t table_pieces = (tables.size() + kTablesARun - 1) / kTablesARun;
  const std::size_t board_runs = run_starts.size() - 1;
  const std::size_t pieces = table_pieces + 2 * board_runs;
  // Each name's text is made once by each thread that writes tables: a name sits at many tables.
  // The tables and then the boards' places are written some at a time into room made for them.
  using NameTexts = std::vector<std::optional<IslandText>>;
  // Goes over a group of tables twice: first to make the names' texts and add up their sizes, then
  // to write into the room made. name_texts belongs to the calling thread alone, so it can be
  // filled without a lock.
  const auto write_tables = [&](std::size_t from, std::size_t to, NameTexts& name_texts,
                                std::string& text) {
    constexpr std::size_t kTablesAtOnce = 64;
    for (; from < to; from += kTablesAtOnce) {
      const std::size_t end = std::min(to, from + kTablesAtOnce);
      std::size_t most = 0;
      for (std::size_t t = from; t < end; ++t) {
        most += 8 + 20;  // the separators and the file's number
        for (const std::uint32_t n : records.tables[tables[t]]) {
          if (!name_texts[n]) name_texts[n].emplace(records.names[n]);
          most += name_texts[n]->size();
        }
      }
      const std::size_t at = text.size();
      text.resize(at + most);
      char* p = text.data() + at;
      for (std::size_t t = from; t < end; ++t) {
        // `t` counts through the tables of the whole page and not of the piece, so the comma is
        // also right where one piece follows another.
        if (t > 0) *p++ = ',';
        *p++ = '[';
        p = put_int(p, table_file[t]);
        for (const std::uint32_t n : records.tables[tables[t]]) {
          *p++ = ',';
          p = name_texts[n]->put(p);
        }
        *p++ = ']';
      }
      text.resize(static_cast<std::size_t>(p - text.data()));
    }
  };
  const auto write_places = [&](std::size_t run, std::string& text) {
    constexpr std::size_t kPlacesAtOnce = 1024;
    // The places are written as differences, which are shorter than the indexes: boards 3, 7 and 8
    // become 3, 4 and 1. The script adds them up again and gives each sum the row at the same
    // position, so places and rows have to cover the same boards in the same order.
    std::size_t last = run_lasts[run];
    for (std::size_t from = run_starts[run]; from < run_starts[run + 1]; from += kPlacesAtOnce) {
      const std::size_t to = std::min(run_starts[run + 1], from + kPlacesAtOnce);
      const std::size_t at = text.size();
      text.resize(at + 21 * (to - from));  // a comma and a number of at most 20 bytes a place
      char* p = text.data() + at;
      for (std::size_t i = from; i < to; ++i) {
        if (!shown_[i]) continue;
        // The comma is decided by the first board shown on the whole page, not in the run, so the
        // runs can be joined without a look at their neighbours. write_rows() passes the same test
        // on for its rows.
        if (i != first_shown) *p++ = ',';
        p = put_int(p, static_cast<std::int64_t>(i - last));
        last = i;
      }
      text.resize(static_cast<std::size_t>(p - text.data()));
    }
  };
  const auto write_rows = [&](std::size_t run, std::string& text) {
    for (std::size_t i = run_starts[run]; i < run_starts[run + 1]; ++i) {
      if (!shown_[i]) continue;
      append_island_board(text, records, static_cast<std::uint32_t>(i), table_of, i == first_shown);
    }
  };
  // Turns a piece's number into its work: tables first, then places, then rows. The first piece of
  // places and the first of rows also end the list before them, so the text is valid JSON only if
  // the pieces come out in the order of their numbers.
  const auto write_piece = [&](std::size_t piece, NameTexts& name_texts, std::string& text) {
    if (piece < table_pieces) {
      const std::size_t from = piece * kTablesARun;
      write_tables(from, std::min(tables.size(), from + kTablesARun), name_texts, text);
      return;
    }
    piece -= table_pieces;
    if (piece < board_runs) {
      if (piece == 0) text += "],\n\"d\":[";
      return write_places(piece, text);
    }
    piece -= board_runs;
    if (piece == 0) text += "],\n\"b\":[";
    write_rows(piece, text);
  };

  // With few boards, or a single core, the pieces are written one after the other straight into
  // the page's text, and it is passed on between them whenever it is full.
  if (shown_count < kLeastBoardsShared || available_cores() < 2) {
    NameTexts name_texts(records.names.size());
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      write_piece(piece, name_texts, out);
      out_.flush_if_full();
    }
    // Without a board shown there are no pieces to end the lists.
    if (board_runs == 0) out += "],\n\"d\":[],\n\"b\":[";
  } else {
    // With enough boards the pieces are written by this thread and a second one.
    NameTexts name_texts[2] = {NameTexts(records.names.size()), NameTexts(records.names.size())};
    // The threads only read shown_, the records and the lists made above, and each has its own
    // name_texts, picked by the thread's number. The texts have to reach the page in the order of
    // the pieces.
    write_pieces_in_turn(
        pieces,
        [&](std::size_t piece, int thread, std::string& text) {
          write_piece(piece, name_texts[thread], text);
        },
        [&](std::string_view text) { out_.pass_on(text); });
  }
  // Closes the last list, the object and the element. In both branches the list of rows is open at
  // this point.
  out += "]}</pre>\n";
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
  if (t.par) {
    out +=
        "<ul class=\"notes\">\n<li>Against par: the average IMPs of the player's side's score "
        "against the deal's double-dummy par, over the boards with a par (here and in the "
        "trees).\n</ul>\n";
  }
  // Without records there are no boards to lead to and no island is written, so the null makes the
  // tables leave out the marks and the columns about hands.
  std::vector<bool>* shown = g_files_.has_records() ? &shown_ : nullptr;
  append_opening_table(out, "Player", t.player, shown, t.par);
  append_opening_table(out, "Partner", t.partner, shown, t.par);
  append_opening_table(out, "Both", t.total, shown, t.par);
  // Opens the section that holds the trees; end_report() closes it. The page's script looks it up
  // by its id as soon as it runs, so a report needs this call even when no tree follows.
  out += "</section>\n<section id=\"trees\" data-min-boards=\"";
  // The script takes its first threshold from this attribute, where 0 would make no sense, so it
  // is raised to 1.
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

// Opens the section of one dealer; end_tree() closes it. The nodes come in between, and the first
// such section is where the script puts its toolbar.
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
  // The root is the node of the empty auction. It is shown whatever its number of boards, so a
  // tree has at least its starting point.
  const bool root = node.prefix.empty();
  // At 1, the default, every node is shown, even one whose auctions all ended there (0 boards).
  const bool too_few = heading_.min_boards > 1 && node.total < heading_.min_boards;
  // hidden_depth_ counts the open nodes from the topmost one left out. With a limit of 10, a node
  // of 3 boards sets it to 1 and its child to 2, and their ends bring it back to 0. Only the
  // topmost adds to left_out_. Returning before the rows also keeps their boards unmarked, so they
  // add nothing to the data island.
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
  // data-boards is what the script compares with the box "Hide nodes under".
  out += "<details data-auction=\"";
  out += auction;
  out += "\" data-boards=\"";
  append_int(out, node.total);
  // The root has no calls to show, so it is named "Start"; it is open from the beginning, and the
  // script's "Collapse all" leaves it open.
  out += root ? "\" open><summary>Start" : "\"><summary>";
  out += auction;
  out += " <i>";
  append_count(out, node.total, "board", "boards");
  out += "</i></summary>\n";
  bool any = false;
  const char* caller = kCallers[node.next_caller() & 3];
  for (int i = node.first_row; i < kNumCalls; ++i) {
    if (!node.lists(i)) continue;
    // The heading waits for the first row, so a node without a call to list has no empty table.
    // Its optional columns follow the same two tests, node.par and node.rows, as the cells of the
    // rows.
    if (!any) {
      out += "<table><tr><th>Call<th>By<th>Boards<th>%<th>Avg IMPs";
      if (node.par) out += "<th>Against par";
      out += node.rows ? "<th>HCP<th>Shape\n" : "\n";
    }
    any = true;
    // The row is put together in a buffer of fixed size without checks, so a cell added below
    // needs its share in kMostRowBytes too.
    const std::uint32_t count = node.call_count[i];
    // The boards, five short cells, three figures and the hands.
    constexpr std::size_t kMostRowBytes =
        kMostBoardRowBytes + 64 + 3 * (kMostFixedBytes + 12) + kMostHandCellsBytes;
    char text[kMostRowBytes];
    // Where boards were kept the tag lists them and marks them in shown_; otherwise the row is a
    // plain one that cannot be clicked.
    char* p = node.rows ? put_board_row(text, node.rows->boards[i], count, shown_)
                        : put_text(text, "<tr>");
    p = put_text(p, "<td>");
    p = put_text(p, call_name(i));
    p = put_text(p, "<td>");
    p = put_text(p, caller);
    p = put_text(p, "<td>");
    p = put_int(p, count);
    p = put_text(p, "<td>");
    // The percentage refers to the node's boards and the average to the boards of this call: a
    // call made on 5 of 20 boards that won 10 IMPs shows 25.00 and 2.00.
    p = put_two_decimals(p, quotient(100.0 * count, node.total));
    p = put_cell(p, quotient(node.call_imps[i], count), true);
    if (node.par) p = put_cell(p, quotient(node.call_par_imps[i], node.call_par_count[i]), true);
    if (node.rows) p = put_hand_cells(p, node.rows->hands[i]);
    *p++ = '\n';
    out.append(text, static_cast<std::size_t>(p - text));
  }
  // The <details> element stays open: the child nodes come next and are nested in it, until
  // end_node() closes it.
  if (any) out += "</table>\n";
}

void HtmlReport::end_node(const TreeNode&) {
  // Mirrors begin_node(): a node left out wrote no opening tag, so it may not write a closing one.
  // The calls therefore have to come in pairs, the child's end before its parent's.
  if (hidden_depth_ > 0) {
    --hidden_depth_;
    return;
  }
  out_ += "</details>\n";
  out_.flush_if_full();
}

void HtmlReport::end_tree(Role) {
  // The count is set back so that the next tree reports its own. It covers the topmost nodes left
  // out; those below them go with their parents and are not counted again.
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
  out_ += "</section>\n";
  // The island comes before the script because a browser runs a script as soon as it has read it:
  // with an address that names a board, the script looks for the data at once. It also has to come
  // after the last section and tree, when the marks in shown_ are complete.
  if (g_files_.has_records()) write_island();
  out_ += "<script>";
  // Nothing may stand between the tags but the script itself, since the hash in the policy is
  // taken over exactly that text.
  out_ += kScript;
  out_ += "</script>\n";
  // The second script comes after the first, whose click builds the diagram it extends, and after
  // its own island for the same reason as above.
  if (!g_files_.dd.empty()) {
    if (g_files_.has_records()) write_dd_island();
    out_ += "<script>";
    out_ += kDdScript;
    out_ += "</script>\n";
  }
  out_ += "</body>\n</html>\n";
  out_.flush();
}

// Gives a second report with the same heading and files whose text waits apart, so that a tree can
// be written while the page is at another place. The result reaches the page only through
// join_tree().
std::unique_ptr<FigureSink> HtmlReport::tree_writer() {
  return writer_into(waiting_text(g_files_.boards.size()));
}

// The same with the text waiting in a file instead. The result may be null, and the caller has to
// test for it.
std::unique_ptr<FigureSink> HtmlReport::tree_writer_in_file() {
  return writer_into(waiting_file_text());
}

// The new report has marks and counts of its own. That matters with threads: neighbouring entries
// of a std::vector<bool> share a byte, so two threads may not mark boards in one and the same
// vector.
std::unique_ptr<FigureSink> HtmlReport::writer_into(std::unique_ptr<TreeText> text) const {
  if (!text) return nullptr;  // the trees are then written in turn
  return std::unique_ptr<FigureSink>(new HtmlReport(heading_, g_files_, std::move(text)));
}

// `writer` has to be one that tree_writer() or tree_writer_in_file() gave out, as the cast is not
// checked. Its tree should be finished, and the calls have to come in the order the trees are to
// have on the page, before end_report() writes the island.
void HtmlReport::join_tree(FigureSink& writer) {
  auto& tree = static_cast<HtmlReport&>(writer);
  tree.apart_->pass_to(out_);
  // The boards its rows lead to join the data island too.
  for (std::size_t i = 0; i < shown_.size() && i < tree.shown_.size(); ++i) {
    // Marks are only added, so boards that other trees or the swings have marked stay marked.
    // Without this step a row of the joined tree would list boards the island does not hold.
    if (tree.shown_[i]) shown_[i] = true;
  }
}

}  // namespace dravenor
