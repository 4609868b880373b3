#include "cli.h"

#include <CLI/CLI.hpp>
#include <cstdint>

#include "analyzer.h"
#include "platform.h"
#include "version.h"

namespace dravenor {

namespace {

constexpr const char* kProgram = "dravenor-report";

// A notice's one-line form for a terminal: internal messages whose text is only "Error" are
// described by their title.
std::string describe_notice(const std::string& text, const std::string& title) {
  if (text == "Error") return title;
  if (title.empty() || title == "ERROR") return text;
  return text + " (" + title + ")";
}

// The real file system, with notices on standard error and "-" naming standard output.
class CliPlatform : public SystemPlatform {
 public:
  CliPlatform(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  void notice(const std::string& text, const std::string& title) override {
    err_ << kProgram << ": warning: " << describe_notice(text, title) << "\n";
  }

  Status write_file(const std::string& path, const TextProducer& produce) override {
    if (path != "-") return SystemPlatform::write_file(path, produce);
    produce([&](std::string_view piece) { out_ << piece; });
    out_.flush();
    if (!out_) return Status::Error(Status::Code::kIoError, "-", kCannotWriteOutput);
    return Status::Ok();
  }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Writes a statistics report about one player in the IMP pairs events of a folder of LIN "
      "hand-record files: IMPs won declaring and defending, the opening calls of the player and "
      "the partner, and an auction tree per dealer position.",
      kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " + kVersion);
  std::string lin_dir, output, format_name;
  Players players;
  std::vector<std::string> opponents;
  ReportOptions options;
  app.add_option("--lin-dir", lin_dir, "Folder of the LIN files to read")->required();
  app.add_option("--player", players.player, "The player whose statistics are wanted")->required();
  app.add_option("--partner", players.partner, "Count only boards played with this partner");
  app.add_option("--opponent", opponents,
                 "Count only boards played against this opponent (at most twice)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--output", output, "The report file to write, or - for standard output")
      ->required();
  app.add_option("--format", format_name,
                 "text, html or json; without it, a name ending in .html or .htm gives HTML, "
                 ".json JSON, anything else text")
      ->check(CLI::IsMember({"text", "html", "json"}));
  app.add_option("--min-boards", options.min_boards,
                 "Leave out of the HTML auction trees the nodes of fewer boards (default 1)")
      ->check(CLI::Range(std::uint32_t{1}, UINT32_MAX));

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    if (players.player.empty()) {
      throw CLI::ValidationError("--player", "the player's name must not be empty");
    }
    if (opponents.size() > 2)
      throw CLI::ValidationError("--opponent", "may be given at most twice");
    if (output.empty()) throw CLI::ValidationError("--output", "the report file must be named");
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : 2;
  }
  if (!opponents.empty()) players.opponent1 = opponents[0];
  if (opponents.size() > 1) players.opponent2 = opponents[1];
  if (format_name.empty() || !parse_report_format(format_name, options.format)) {
    options.format = output == "-" ? ReportFormat::kText : format_for_path(output);
  }

  CliPlatform platform(out, err);
  RunSummary summary;
  const Status status = generate_report(lin_dir, players.player, players.partner, players.opponent1,
                                        players.opponent2, output, platform, options, &summary);
  if (!status.ok()) {
    err << kProgram << ": " << status.ToString() << "\n";
    return 1;
  }
  const std::string written_to = output == "-" ? "standard output" : platform.absolute_path(output);
  err << kProgram << ": wrote " << written_to << ": " << summary.files.read << " files read, "
      << summary.files.other() << " not IMP pairs events, " << summary.boards_counted
      << " boards counted for " << players.player << "\n";
  return 0;
}

}  // namespace dravenor
