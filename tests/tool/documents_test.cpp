// The tool's three descriptions of itself stay in step: every option and dot command that
// --help names is in the manual page and in the bash completion.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

std::set<std::string> wordsOf(const std::string& text, const std::regex& pattern) {
  std::set<std::string> words;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    words.insert((*it)[1]);
  return words;
}

TEST(ToolDocuments, TheManualPageAndTheCompletionNameWhatHelpNames) {
  const std::string help = runTool({"--help"}).out;
  const std::set<std::string> options = wordsOf(help, std::regex(R"((?:^|\s)(--?[a-zA-Z]+))"));
  const std::set<std::string> commands = wordsOf(help, std::regex(R"((?:^|\s)(\.[a-z]+))"));
  ASSERT_TRUE(options.count("--json") && options.count("-V")) << help;
  ASSERT_TRUE(commands.count(".check")) << help;
  // The manual page writes a minus sign as \-.
  const std::string manual = std::regex_replace(readFile(CLIPNEST_MANUAL_PAGE), std::regex(R"(\\-)"), "-");
  const std::string completion = readFile(CLIPNEST_BASH_COMPLETION);
  for (const auto* words : {&options, &commands}) {
    for (const std::string& word : *words) {
      const std::string escaped = std::regex_replace(word, std::regex(R"(\.)"), R"(\.)");
      EXPECT_TRUE(std::regex_search(manual, std::regex(R"((^|[^-\w]))" + escaped + R"(($|[^-\w]))")))
          << word << " is not in the manual page";
      if (word.size() > 2 || word[0] == '.') {  // short options are not offered
        EXPECT_NE(completion.find(word), std::string::npos) << word << " is not completed";
      }
    }
  }
}

}  // namespace
}  // namespace dbtest
