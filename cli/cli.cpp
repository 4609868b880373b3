#include "cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "analyzer.h"
#include "platform.h"

namespace dravenor {

namespace {

constexpr const char* kProgram = "dravenor-report";

// Notices go to standard error; the core passes each distinct one once per run.
class CliPlatform : public SystemPlatform {
 public:
  explicit CliPlatform(std::ostream& err) : err_(err) {}
  void notice(const std::string& text, const std::string& title) override {
    err_ << kProgram << ": warning: " << describe_notice(text, title) << "\n";
  }

 private:
  std::ostream& err_;
};

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Writes a statistics report about one player in the IMP pairs events of a folder of LIN "
      "hand-record files: IMPs won declaring and defending, the opening calls of the player and "
      "the partner, and an auction tree per dealer position.",
      kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " 1.0.0");
  std::string lin_dir, output;
  Players players;
  std::vector<std::string> opponents;
  app.add_option("--lin-dir", lin_dir, "Folder of the LIN files to read")->required();
  app.add_option("--player", players.player, "The player whose statistics are wanted")
      ->required();
  app.add_option("--partner", players.partner, "Count only boards played with this partner");
  app.add_option("--opponent", opponents,
                 "Count only boards played against this opponent (at most twice)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--output", output, "The report file to write, or - for standard output")
      ->required();

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    if (players.player.empty()) throw CLI::ValidationError("--player", "the player's name must not be empty");
    if (opponents.size() > 2) throw CLI::ValidationError("--opponent", "may be given at most twice");
    if (output.empty()) throw CLI::ValidationError("--output", "the report file must be named");
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : 2;
  }
  if (!opponents.empty()) players.opponent1 = opponents[0];
  if (opponents.size() > 1) players.opponent2 = opponents[1];

  CliPlatform platform(err);
  RunSummary summary;
  Status status;
  std::string written_to;
  if (output == "-") {
    BoardSet g_files;
    status = read_folder(lin_dir, players, platform, g_files);
    if (status.ok()) {
      write_report(g_files, platform, [&](std::string_view piece) { out << piece; });
      out.flush();
      if (!out) status = Status::Error(Status::Code::kIoError, "-", kCannotWriteOutput);
      summary = g_files.summary();
    }
    written_to = "standard output";
  } else {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::absolute(output, ec);
    if (ec) target = output;
    written_to = target.string();
    status = generate_report(lin_dir, players.player, players.partner, players.opponent1,
                             players.opponent2, written_to, platform, &summary);
  }
  if (!status.ok()) {
    err << kProgram << ": " << status.ToString() << "\n";
    return 1;
  }
  err << kProgram << ": wrote " << written_to << ": " << summary.files_read << " files read, "
      << summary.files_not_imp_pairs << " not IMP pairs events, " << summary.boards_counted
      << " boards counted for " << players.player << "\n";
  return 0;
}

}  // namespace dravenor
