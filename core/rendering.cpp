#include "rendering.h"

#include "ascii.h"

namespace dravenor {

bool parse_report_format(std::string_view name, ReportFormat& format) {
  if (name == "text") {
    format = ReportFormat::kText;
  } else if (name == "html") {
    format = ReportFormat::kHtml;
  } else if (name == "json") {
    format = ReportFormat::kJson;
  } else {
    return false;
  }
  return true;
}

ReportFormat format_for_path(std::string_view path) {
  if (ends_with_ignoring_ascii_case(path, ".html") || ends_with_ignoring_ascii_case(path, ".htm")) {
    return ReportFormat::kHtml;
  }
  if (ends_with_ignoring_ascii_case(path, ".json")) return ReportFormat::kJson;
  return ReportFormat::kText;
}

const char* role_key(Role role) {
  static const char* const kKeys[4] = {"player", "lho", "partner", "rho"};
  return role >= 0 && role < 4 ? kKeys[role] : "";
}

}  // namespace dravenor
