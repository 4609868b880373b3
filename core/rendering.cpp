#include "rendering.h"

namespace dravenor {

namespace {

bool ends_with_letters(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != suffix[i]) return false;
  }
  return true;
}

}  // namespace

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
  if (ends_with_letters(path, ".html") || ends_with_letters(path, ".htm")) {
    return ReportFormat::kHtml;
  }
  if (ends_with_letters(path, ".json")) return ReportFormat::kJson;
  return ReportFormat::kText;
}

const char* role_key(Role role) {
  static const char* const kKeys[4] = {"player", "lho", "partner", "rho"};
  return role >= 0 && role < 4 ? kKeys[role] : "";
}

std::vector<std::string> ReportHeading::opponents() const {
  std::vector<std::string> given;
  for (const std::string* name : {&players.opponent1, &players.opponent2}) {
    if (!name->empty()) given.push_back(*name);
  }
  return given;
}

}  // namespace dravenor
