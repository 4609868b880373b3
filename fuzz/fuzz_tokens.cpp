// The token readers over arbitrary bytes: call and result tokens, numbers and the field
// splitters, each checked against what its contract promises.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "lin_fields.h"
#include "numbers.h"

namespace {

void check(bool promise) {
  if (!promise) __builtin_trap();
}

// Every piece is a separator-free run of the text; the pieces kept with the empty ones, joined by
// the separator, give the text back.
void check_splitters(std::string_view text, std::string_view separators) {
  for (std::string_view piece : dravenor::split_fields(text, separators)) {
    check(!piece.empty() && piece.find_first_of(separators) == std::string_view::npos);
    check(piece.data() >= text.data() && piece.data() + piece.size() <= text.data() + text.size());
  }
  if (separators.size() != 1) return;
  std::string joined;
  bool first = true;
  for (std::string_view piece : dravenor::split_fields_keep_empty(text, separators)) {
    if (!first) joined += separators;
    joined += piece;
    first = false;
  }
  check(joined == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  dravenor::Bid bid;
  if (dravenor::parse_bid(text, bid).ok()) {
    const dravenor::IndexedCall call = dravenor::to_index(bid);
    check(call.index >= 0 && call.index < dravenor::kNumCalls &&
          !dravenor::call_name(call.index).empty());
    check(call.odd_strain ==
          (bid.level > 0 && std::string_view("CDHSN").find(bid.strain) == std::string_view::npos));
  }

  dravenor::Status status;
  const dravenor::Contract contract(text, "x.lin", status);
  check(status.ok() ? contract.doubled >= 0 && contract.doubled <= 2 : status.file() == "x.lin");

  // parse_int reads what strtoll reads, saturated to 32 bits.
  const std::string copy(text.substr(0, text.find('\0')));
  const long long wide = std::strtoll(copy.c_str(), nullptr, 10);
  const long long expected = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : wide;
  check(dravenor::parse_int(text) == expected);
  // parse_score reads what strtod reads, where strtod is not given its infinities, NaNs or
  // hexadecimal forms, narrowed to float; past the float range only the infinity is compared.
  if (copy.find_first_of("iInNxX") == std::string::npos) {
    const double reference = std::strtod(copy.c_str(), nullptr);
    const float score = dravenor::parse_score(text);
    if (std::fabs(reference) <= FLT_MAX) check(score == static_cast<float>(reference));
    if (std::isinf(reference)) check(score == static_cast<float>(reference));
  }

  check_splitters(text, "|");
  check_splitters(text, ",");
  check_splitters(text, ",|");
  return 0;
}
