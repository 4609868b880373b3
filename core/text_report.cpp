/*
 * Turns finished tallies into plain text by appending to the one buffer that out_.text() returns,
 * so sections stand in the report in the order the methods are called. The summary and the opening
 * tables are built from small helpers that append straight to that string. An auction node instead
 * formats its rows in a stack buffer and copies each over whole, then gives the output a chance to
 * flush. No figures are tallied here beyond the ratios printed.
 */
#include "text_report.h"

#include <cstring>
#include <string_view>

#include "format.h"

namespace dravenor {

namespace {

void append_summary_block(std::string& out, const char* heading, double imps, std::int32_t boards,
                          std::int32_t total_boards) {
  out += heading;
  out += "\t";
  append_fixed(out, imps);
  out += " total IMPS\n\t";
  append_int(out, boards);
  out += " boards\n\t";
  append_fixed(out, imps / boards);
  out += " IMPs/board\n\t";
  // The cast makes this a floating-point division: 30 boards of 40 give 0.75, where two integers
  // would give 0.
  append_fixed(out, static_cast<double>(boards) / total_boards);
  out += " boards/total\n";
}

// The share of the boards is a fraction followed by a percent sign, as the original prints it.
void append_average_line(std::string& out, const char* heading, float sum, std::int32_t num,
                         std::int32_t total_boards) {
  out += heading;
  append_fixed(out, num == 0 ? 0.0 : static_cast<double>(sum) / num);
  out += "/";
  append_int(out, num);
  out += "=";
  append_fixed(out, static_cast<double>(num) / total_boards);
  out += "%\n";
}

// Writes row `i`, whose index is also the call's number for call_name. With imps 7.5, num 3 and
// all 12 the figures are 0.25, 2.5 and 0.625; the last is the product of the first two, computed
// directly as imps / all. Both divisors can be zero here, since rows without openings are printed
// too, and such ratios show as 0.
void append_opening_row(std::string& out, int i, float imps, std::int32_t num, std::int32_t all) {
  append_right(out, call_name(i), 3);
  out += " | ";
  append_fixed(out, all == 0 ? 0.0 : static_cast<double>(num) / all, 2);
  out += " | ";
  append_fixed(out, num == 0 ? 0.0 : static_cast<double>(imps) / num, 6, 10);
  out += " | ";
  append_fixed(out, all == 0 ? 0.0 : static_cast<double>(imps) / all);
  out += "\n";
}

// The Partner and Total headers name three columns, although their rows have four.
void append_opening_table(std::string& out, const char* header, const OpeningTable& table) {
  // The table's total completes the header, which ends in "num open=", and is also the divisor for
  // the frequencies of its rows.
  const std::int32_t all = table.total();
  out += header;
  append_int(out, all);
  out += "\n";
  for (int i = 0; i < kOpeningRows; ++i) {
    append_opening_row(out, i, table.imps[i], table.num[i], all);
  }
}

// Indexed by a node's dealer_role, which must therefore be 0 to 3, counted from the player.
const char* const kDealerLines[4] = {"Dealer: Player\n", "Dealer: Left-hand Opponent\n",
                                     "Dealer: Partner\n", "Dealer: Right-hand Opponent\n"};

}  // namespace

void TextReport::summary(const SummaryTallies& t) {
  std::string& out = out_.text();
  const std::int32_t total_boards = t.total_boards();
  const float total_imps = t.total_imps();
  append_summary_block(out, "Stats for declaring:\n", t.imps_declaring(), t.boards_declaring(),
                       total_boards);
  append_summary_block(out, "Stats for defending:\n", t.imps_defending(), t.boards_defending(),
                       total_boards);
  out += "IMPS won total: ";
  append_fixed(out, total_imps);
  out += "/";
  append_int(out, total_boards);
  out += "=";
  append_fixed(out, static_cast<double>(total_imps) / total_boards);
  out += "\n";
  // Index 0 holds the player's figures and index 2 the partner's, the same numbering as in
  // kDealerLines.
  append_average_line(out, "Player average = ", t.sum[0], t.num[0], total_boards);
  append_average_line(out, "Partner average = ", t.sum[2], t.num[2], total_boards);
}

void TextReport::openings(const OpeningTallies& t) {
  std::string& out = out_.text();
  append_opening_table(
      out, "Player\nopening | frequency | average IMPs | freq*avgIMPs - num open=", t.player);
  append_opening_table(out, "Partner\nopening | frequency | average IMPs - num open=", t.partner);
  append_opening_table(out, "Total\nopening | frequency | average IMPs - num open=", t.total);
}

void TextReport::begin_node(const TreeNode& node) {
  std::string& out = out_.text();
  // The node's lines are put together in a buffer of their own, a row at a time, and appended
  // to the report in one go each: most of a report is these lines.
  constexpr std::string_view kRecurse = "RecurseAuction : AuctionSize = ";
  constexpr std::string_view kBidHeader =
      "Bid | Count | Freq | Avg IMPs   | freq*avgIMPs - num open=";
  // Reused for each line in turn. A row has three put_fixed figures, hence the factor 3; the other
  // 256 bytes hold the names, separators, integers and header texts. Nothing below checks the
  // bounds, so a longer row or header needs a larger buffer.
  char line[3 * kMostFixedBytes + 256];
  const auto put = [](char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
  };
  char* p = put(line, kRecurse);
  p = put_int(p, static_cast<std::int64_t>(node.prefix.size()));
  p = put(p, ", Dealer = ");
  p = put_int(p, node.dealer_role);
  p = put(p, ", Depth = ");
  p = put_int(p, node.depth);
  *p++ = '\n';
  // Copied out now because the next pieces go directly to `out`: the auction grows with the prefix
  // and has no fixed bound for `line`.
  out.append(line, static_cast<std::size_t>(p - line));
  out += kDealerLines[node.dealer_role];
  out += "Initial Auction: ";
  for (std::size_t c = 0; c < node.prefix.size(); ++c) {
    if (c > 0) out += " - ";
    out += call_name(node.prefix[c]);
  }
  // Writing restarts at the front of the buffer; the newline ends the auction line.
  p = put(line, "\n");
  p = put(p, kBidHeader);
  // The count is unsigned and printed with %d, as a 32-bit signed value.
  p = put_int(p, static_cast<std::int32_t>(node.total));
  *p++ = '\n';
  out.append(line, static_cast<std::size_t>(p - line));
  for (int i = node.first_row; i < kNumCalls; ++i) {
    const std::uint32_t count = node.call_count[i];
    // Calls never made get no row, unlike in the opening tables, which also keeps zero from being
    // a divisor in the average below.
    if (count == 0) continue;
    p = put_right(line, call_name(i), 3);
    p = put(p, " | ");
    p = put_int(p, static_cast<std::int32_t>(count), 5);
    p = put(p, " | ");
    p = put_fixed(p, static_cast<double>(count) / node.total, 2);
    p = put(p, " | ");
    p = put_fixed(p, static_cast<double>(node.call_imps[i]) / count, 6, 10);
    p = put(p, " | ");
    p = put_fixed(p, static_cast<double>(node.call_imps[i]) / node.total);
    *p++ = '\n';
    out.append(line, static_cast<std::size_t>(p - line));
  }
  out += "\n==========================================================\n";
  // Done once the node is complete, after the last use of `out`.
  out_.flush_if_full();
}

}  // namespace dravenor
