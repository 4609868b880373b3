// The PBN export's tags and auction, game by game, as PBN 2.1 writes them: a board passed out, a
// contract made, and calls alerted and explained, which get notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace dravenor {
namespace {

using testing::lin_text;
using testing::MemoryFolder;

const Players kSam{"sam", "", "", ""};

// The text from `from` up to the next "[Play" or game, of the game holding `board`'s tag.
std::string game_part(const std::string& games, const std::string& board, const std::string& from) {
  const std::size_t at = games.find("[Board \"" + board + "\"]");
  if (at == std::string::npos) return "no board " + board;
  const std::size_t start = games.find(from, at);
  std::size_t end = games.find("[Play", start);
  end = std::min(end, games.find("\r\n\r\n", start));
  return games.substr(start, end - start);
}

TEST(PbnExport, TagsAndAuctionOfEachGame) {
  MemoryFolder folder;
  folder.files["a.lin"] = lin_text(
      {
          {"P", "", "", "sam,x,y,z", '1', "p p p p"},
          {"3NS=", "400", "", "sam,x,y,z", '1', "1N p 3N p p p"},
          {"3NS=", "400", "", "sam,x,y,z", '3', "1C!|an|16+ p 1D! p 1N p 3N p p p"},
      },
      "IMP Pairs", {testing::kSomeDeal, testing::kSomeDeal, testing::kSomeDeal});
  const testing::TempDir dir;
  ReportOptions options;
  options.boards_path = (dir / "b.pbn").string();
  testing::report_text(folder, kSam, options);
  const std::string games = testing::slurp(dir / "b.pbn");

  EXPECT_EQ(game_part(games, "1", "[Dealer"),
            "[Dealer \"S\"]\r\n[Vulnerable \"None\"]\r\n"
            "[Deal \"S:9.A6.AJ5.AKQT762 AKQ865.9.8743.53 J72.KQJ872.KQT9. T43.T543.62.J984\"]\r\n"
            "[Scoring \"IMP\"]\r\n[Declarer \"\"]\r\n[Contract \"Pass\"]\r\n[Result \"\"]\r\n"
            "[Auction \"S\"]\r\nPass Pass Pass Pass");
  EXPECT_EQ(game_part(games, "2", "[Scoring"),
            "[Scoring \"IMP\"]\r\n[Declarer \"S\"]\r\n[Contract \"3NT\"]\r\n[Result \"9\"]\r\n"
            "[Auction \"S\"]\r\n1NT Pass 3NT Pass\r\nPass Pass\r\n");
  EXPECT_EQ(game_part(games, "3", "[Auction"),
            "[Auction \"N\"]\r\n1C =1= Pass 1D =2= Pass\r\n1NT Pass 3NT Pass\r\nPass Pass\r\n"
            "[Note \"1:16+\"]\r\n[Note \"2:alerted\"]\r\n");
}

}  // namespace
}  // namespace dravenor
