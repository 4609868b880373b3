// A folder of a few LIN files, cut from the input at each "\n--\n", read with team matches and
// broken files skipped. Besides the sanitizers' checks: the files skipped are exactly those
// whose own reading fails, in name order, with that failure's message; the boards and counts
// are those of the others; and without skipping, the run fails on the first of them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board_set.h"
#include "file_system.h"
#include "folder_run.h"
#include "run_observer.h"

namespace {

void check(bool promise) {
  if (!promise) __builtin_trap();
}

class FolderOfInput : public dravenor::FileSystem {
 public:
  dravenor::Status list_lin_files(const std::string&, std::vector<std::string>& names) override {
    for (const auto& [name, text] : files) names.push_back(name);
    return dravenor::Status::Ok();
  }
  std::string lin_path(const std::string& folder, const std::string& name) override {
    return folder + "/" + name;
  }
  dravenor::Status read_lin_file(const std::string&, const std::string& name,
                                 dravenor::LinText& text) override {
    text.assign(files.at(name));
    return dravenor::Status::Ok();
  }
  dravenor::Status write_file(const std::string&, dravenor::WriteMode,
                              const dravenor::TextProducer&) override {
    return dravenor::Status::Ok();
  }
  std::map<std::string, std::string> files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  FolderOfInput folder;
  dravenor::RunObserver quiet;
  std::size_t start = 0;
  for (int n = 0; n < 5 && start <= input.size(); ++n) {
    const std::size_t cut = input.find("\n--\n", start);
    const std::string_view text =
        input.substr(start, cut == std::string_view::npos ? cut : cut - start);
    folder.files["f" + std::to_string(n) + ".lin"] = std::string(text);
    if (cut == std::string_view::npos) break;
    start = cut + 4;
  }

  const dravenor::Players players{"kestrel", "", "", ""};
  dravenor::FolderOptions options;
  options.reading.teams = true;
  options.threads = 2;
  // Each file alone, in name order.
  dravenor::BoardSet expected;
  std::vector<std::string> failing;
  for (const auto& [name, text] : folder.files) {
    dravenor::LinFile file;
    const dravenor::Status s = dravenor::read_lin(text, name, players, file, options.reading);
    if (s.ok()) {
      expected.add(file);
    } else {
      failing.push_back(s.message());
    }
  }

  dravenor::BoardSet g_files;
  options.skip_bad = true;
  check(dravenor::read_folder("/in", players, folder, quiet, g_files, options).ok());
  check(g_files.skipped.size() == failing.size());
  for (std::size_t i = 0; i < failing.size(); ++i) check(g_files.skipped[i].message == failing[i]);
  check(g_files.boards.size() == expected.boards.size());
  check(g_files.files.read == expected.files.read);
  check(g_files.files.team_matches == expected.files.team_matches);

  options.skip_bad = false;
  const dravenor::Status strict =
      dravenor::read_folder("/in", players, folder, quiet, g_files, options);
  check(failing.empty() ? strict.ok() : strict.message() == failing.front());
  return 0;
}
