// The tool's three descriptions of itself stay in step: every option and dot command that
// --help names is in the manual page and in the bash completion; the completion offers names
// with blanks (as the data folder's own) whole.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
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

TEST(ToolDocuments, TheCompletionOffersNamesWithBlanksWhole) {
  TempDir folder;
  ASSERT_EQ(std::system(("mkdir '" + folder.file("Put data files here!") + "'").c_str()), 0);
  writeFile(folder.file("Put data files here!/my notes.rdb"), "");
  writeFile(folder.file("Put data files here!/notes.txt"), "");
  // Completes the last word of a command line and prints the offers, one a line.
  writeFile(folder.file("complete.sh"),
            "source '" CLIPNEST_BASH_COMPLETION "'\n"
            "offers() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _clipnest_db; printf '%s\\n' \"${COMPREPLY[@]}\"; }\n"
            "offers clipnest-db Pu\n"
            "offers clipnest-db --json 'Put data files here!/'\n"
            "echo --\n"
            // Inside the quotes a statement with blanks needs, and paths after .import and .export.
            "offers clipnest-db x.rdb '\".ch'\n"
            "offers clipnest-db x.rdb '.export j'\n"
            "offers clipnest-db x.rdb '\".import Pu'\n"
            "offers clipnest-db x.rdb '.export csv Pu'\n"
            "offers clipnest-db x.rdb \"\\\".import a.txt 'Put data files here!/my\"\n"
            "complete -p clipnest-db\n");
  ASSERT_EQ(std::system(("cd '" + folder.path() + "' && bash complete.sh > offers 2>&1").c_str()), 0);
  EXPECT_EQ(readFile(folder.file("offers")),
            "Put data files here!\nPut data files here!/my notes.rdb\n--\n"
            ".check\n.export json\n.import 'Put data files here!/\n.export csv 'Put data files here!/\n"
            ".import a.txt 'Put data files here!/my notes.rdb'\n"
            "complete -o default -F _clipnest_db clipnest-db\n");
}

TEST(ToolDocuments, TheCompletionPassesShellcheck) {
  const int status = std::system("shellcheck --shell=bash '" CLIPNEST_BASH_COMPLETION "' > /dev/null 2>&1");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "shellcheck --shell=bash " CLIPNEST_BASH_COMPLETION;
}

}  // namespace
}  // namespace dbtest
