// Parsing the command line; see Options.h.
#include "Options.h"

#include <getopt.h>

#include "db/Database.h"

namespace clipnest_db {

namespace {

// "Usage:", "  or:" and the blank lines between the parts are what help2man reads a synopsis,
// options and sections from.
constexpr const char* kUsageLines =
    "Usage: clipnest-db [--create | --new] [--json] [--] FILE [STATEMENT ...]\n"
    "  or:  clipnest-db --help | --version\n";

constexpr const char* kDescription =
    "Runs each STATEMENT on the database FILE or, without statements, one statement per\n"
    "line of standard input.\n"
    "\n"
    "Rows are printed as they are read. A table's column widths are those of its first\n"
    "10,000 rows; a later cell that is wider is printed whole.\n"
    "\n"
    "  --create       make FILE a new empty database; a file there is replaced only\n"
    "                 when it is a database of this format that nobody has open\n"
    "  --new          as --create, and give it the record table and welcome record\n"
    "                 the window's New! gives a new database (so .import works on it)\n"
    "  --json         answer every statement with one line of JSON\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end of the options: FILE may then start with \"-\"\n"
    "\n";

constexpr const char* kDotCommands =
    "Dot commands:\n"
    "  .tables              list the tables\n"
    "  .schema TABLE        show the columns of TABLE\n"
    "  .check               check the file's structure\n"
    "  .export FORMAT PATH  write every page (chains joined) as txt (a folder), md, json or csv\n"
    "  .import PATH...      store each text file (or each file of a folder) as Load File! and\n"
    "                       Save Record! would\n"
    "  .backups             list the backup copies of FILE beside it, newest first, checked\n"
    "  .backups keep N      remove all but the newest N sound backup copies of FILE\n"
    "  .help                list the dot commands\n"
    "  .quit, .exit         end, saving the changes as the end of the input does\n"
    "Quote a PATH that holds blanks: .import \"my notes\". A PATH of .export md, json or csv\n"
    "that is - (or names standard output: /dev/stdout) writes the export to standard output;\n"
    ".import - reads standard input as one file when the statements are arguments.\n";

constexpr const char* kEnd =
    "\n"
    "Exit status: 0 when every statement ran and the changes were saved; 1 when a\n"
    "statement failed, .check found a problem, .import skipped a file, or the file could\n"
    "not be opened or saved; 2 when the command line is wrong.\n";

enum LongOnly { kCreate = 256, kJson, kNew };

const option kLongOptions[] = {
    {"create", no_argument, nullptr, kCreate},
    {"json", no_argument, nullptr, kJson},
    {"new", no_argument, nullptr, kNew},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

Options usageError(std::string message) {
  Options options;
  options.action = Options::Action::UsageError;
  options.error = std::move(message);
  return options;
}

}  // namespace

std::string helpText() { return std::string(kUsageLines) + kDescription + kDotCommands + kEnd; }

std::string dotCommandsText() { return kDotCommands; }

std::string usageErrorText(const std::string& error) {
  return "clipnest-db: " + error + "\n" + kUsageLines + "Try 'clipnest-db --help' for more information.\n";
}

std::string versionLine() {
  return std::string("clipnest-db ") + CLIPNEST_VERSION + " (database format " + std::to_string(db::kFormatVersion) +
         "; " + CLIPNEST_BUILD + ")\n";
}

Options parseOptions(int argc, char** argv) {
  Options options;
  // "+": the options end at the first word that is not one (the file), as POSIX has it;
  // opterr 0: the tool words its own messages.
  opterr = 0;
  optind = 1;
  int option;
  while ((option = getopt_long(argc, argv, "+hV", kLongOptions, nullptr)) != -1) {
    switch (option) {
      case kCreate: options.create = true; break;
      case kNew: options.create = options.recordTable = true; break;
      case kJson: options.json = true; break;
      case 'h': options.action = Options::Action::Help; return options;
      case 'V': options.action = Options::Action::Version; return options;
      default: {
        // A short option is named by optopt (its word may hold more of them); a long one by
        // its word, which getopt has passed. getopt sets optopt to 0 for an unknown long option
        // and to the option's own letter or code for one of ours given a value ("--help=x").
        const bool longOption = optopt == 0 || optopt >= kCreate || optopt == 'h' || optopt == 'V';
        return usageError("unknown option " + (longOption ? std::string(argv[optind - 1]) : std::string("-") + char(optopt)));
      }
    }
  }
  if (optind == argc) return usageError("no database file given");
  options.file = argv[optind++];
  options.statements.assign(argv + optind, argv + argc);
  return options;
}

}  // namespace clipnest_db
