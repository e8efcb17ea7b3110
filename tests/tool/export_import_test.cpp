// .import and .export through a round trip: a folder with a page over 7,500 characters, a page
// of 55,000, a Windows-1252 file, an empty file, two over the limit (one longer than is read of
// a file) and a hidden one comes in exactly as "Load File!" and "Save Record!" store files;
// every format gives back the pages that came in, chains joined with their numbers; a broken
// chain's segments stay, marked; a failed export leaves nothing at its place; a folder that
// cannot be listed is an error; on a terminal a progress line names each file.
#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sstream>

#include "Shell.h"
#include "db/Database.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/Stamp.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

// A text of `length` characters, accented letters and line feeds among them.
std::string utf8Text(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += i % 70 == 69 ? "\n" : i % 13 == 0 ? "\xC3\xA9" : std::string(1, char('a' + i % 26));
  return text;
}

// What Load File! puts into the page of a file's text: carriage returns become line feeds.
QString loaded(const QString& text) { return QString(text).replace('\r', '\n'); }

// While it lives, the calling thread lacks the superuser's power to read and search every folder
// (a no-op for others), so that a folder's mode stops it as it stops every user.
class FolderModesHold {
 public:
  FolderModesHold() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    held_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~FolderModesHold() {
    if (held_) {
      EXPECT_EQ(::syscall(SYS_capset, &header_, saved_), 0);
    }
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool held_ = false;
};

class ToolExportImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runTool({"--create", database_, "create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)",
                       "insert into allpagestore (id, TEXT, URL, DATE) values ('1', 'Welcome to Clipnest!', 'site', 'd')"})
                  .status, 0);
    QDir().mkpath(QString::fromStdString(notes_));
    files_ = {{"a-long.txt", utf8Text(20000)},
              {"b-exact.txt", std::string(55000, 'x')},
              {"c-old.txt", "caf\xE9 \x93quoted\x94\r\nsecond line\rthird"},
              {"d-empty.txt", ""},
              {"e-huge.txt", std::string(55001, 'y')},
              {"f-huger.txt", std::string(300000, 'z')},  // more than is read of a file
              {".hidden", "not imported"}};
    for (const auto& [name, bytes] : files_) writeFile(notes_ + "/" + name, bytes);
  }

  QString decoded(const std::string& name) {
    const QByteArray bytes = QByteArray::fromStdString(files_[name]);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QStringDecoder("windows-1252")(bytes);
    return loaded(text);
  }

  TempDir folder_;
  const std::string database_ = folder_.file("notes.rdb"), notes_ = folder_.file("my notes");
  std::map<std::string, std::string> files_;
};

TEST_F(ToolExportImport, ImportedFilesComeBackAsTheirPagesInEveryFormat) {
  ToolRun imported = runTool({"--json", database_, ".import \"" + notes_ + "\""});
  EXPECT_EQ(imported.status, 1);  // three files were skipped
  const QJsonObject summary = QJsonDocument::fromJson(QByteArray::fromStdString(imported.out)).object();
  const QJsonArray stored = summary["stored"].toArray(), skipped = summary["skipped"].toArray();
  ASSERT_EQ(stored.size(), 3) << imported.out;
  ASSERT_EQ(skipped.size(), 3) << imported.out;
  EXPECT_TRUE(skipped[0].toObject()["file"].toString().endsWith("d-empty.txt"));
  EXPECT_TRUE(skipped[1].toObject()["file"].toString().endsWith("e-huge.txt"));
  EXPECT_NE(skipped[1].toObject()["reason"].toString().indexOf("55001 characters"), -1);
  EXPECT_EQ(skipped[2].toObject()["reason"].toString(), "it has 300000 bytes, more than a page takes (55000 characters)");
  // In name order from record 2 on; line ends count twice in the page, as the page field gives them.
  EXPECT_EQ(stored[0].toObject()["records"].toArray(), QJsonArray({2, 3, 4}));  // 20,000 + 285 line ends
  EXPECT_EQ(stored[1].toObject()["records"].toArray(), QJsonArray({5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(stored[2].toObject()["records"].toArray(), QJsonArray({13}));

  // Stored exactly as Save Record! stores the page with the file name as keywords.
  ToolRun rows = runTool({"--json", database_, "select id, TEXT, URL, DATE from allpagestore"});
  const QJsonArray table = QJsonDocument::fromJson(QByteArray::fromStdString(rows.out)).object()["rows"].toArray();
  ASSERT_EQ(table.size(), 13);
  const QString stamp = table[1].toArray()[3].toString();
  recordmodel::RecordState state;
  state.nextRecordNumber = 2;
  for (const char* name : {"a-long.txt", "b-exact.txt", "c-old.txt"}) {
    const QString page = QString(decoded(name)).replace("\n", "\r\n");
    const auto plan = recordmodel::planSave(state, page, name, recordmodel::Stamp::ofText(table[state.nextRecordNumber - 1].toArray()[3].toString()));
    ASSERT_TRUE(plan.outcome) << name;
    for (const recordmodel::PageRecord& record : plan.value.records) {
      const QJsonArray row = table[state.nextRecordNumber - 1].toArray();
      EXPECT_EQ(row[0].toString(), record.row.id) << name;
      EXPECT_EQ(row[1].toString(), record.row.text) << name;
      EXPECT_EQ(row[2].toString(), name);
      ++state.nextRecordNumber;
    }
  }
  EXPECT_FALSE(stamp.isEmpty());

  // txt: one file per page, named from its numbers; the joined pages equal the files.
  const std::string txt = folder_.file("pages");
  ASSERT_EQ(runTool({database_, ".export txt " + txt}).status, 0);
  EXPECT_EQ(QDir(QString::fromStdString(txt)).entryList(QDir::Files),
            QStringList({"1.txt", "13.txt", "2-3-4.txt", "5-6-7-8-9-10-11-12.txt"}));
  EXPECT_EQ(QString::fromStdString(readFile(txt + "/2-3-4.txt")), decoded("a-long.txt"));
  EXPECT_EQ(QString::fromStdString(readFile(txt + "/5-6-7-8-9-10-11-12.txt")), decoded("b-exact.txt"));
  EXPECT_EQ(QString::fromStdString(readFile(txt + "/13.txt")), decoded("c-old.txt"));
  EXPECT_EQ(readFile(txt + "/1.txt"), "Welcome to Clipnest!");

  // json: an array of pages, numbers as numbers, a chain with its segments.
  ASSERT_EQ(runTool({database_, ".export json " + folder_.file("pages.json")}).status, 0);
  const QJsonArray pages = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(folder_.file("pages.json")))).array();
  ASSERT_EQ(pages.size(), 4);
  EXPECT_EQ(pages[1].toObject()["id"], 2);
  EXPECT_EQ(pages[1].toObject()["segments"].toArray(), QJsonArray({2, 3, 4}));
  EXPECT_EQ(pages[1].toObject()["text"].toString(), decoded("a-long.txt"));
  EXPECT_EQ(pages[1].toObject()["keywords"].toString(), "a-long.txt");
  EXPECT_EQ(pages[1].toObject()["date"].toString(), stamp);
  EXPECT_EQ(pages[3].toObject()["text"].toString(), decoded("c-old.txt"));
  EXPECT_FALSE(pages[3].toObject().contains("segments"));

  // csv: RFC 4180, the page quoted with its line breaks and quotes doubled.
  ASSERT_EQ(runTool({database_, ".export csv " + folder_.file("pages.csv")}).status, 0);
  const std::string csv = readFile(folder_.file("pages.csv"));
  EXPECT_EQ(csv.rfind("id,text,keywords,date,segments,broken\r\n1,Welcome to Clipnest!,site,d,,\r\n", 0), 0u) << csv.substr(0, 200);
  const std::string oldPage = decoded("c-old.txt").toStdString();
  std::string quotedOld;
  for (char c : oldPage) quotedOld += c == '"' ? "\"\"" : std::string(1, c);
  EXPECT_NE(csv.find("\r\n13,\"" + quotedOld + "\",c-old.txt,"), std::string::npos) << quotedOld;
  EXPECT_NE(csv.find(",2 3 4,\r\n"), std::string::npos);

  // md: a heading per page, keywords and date, the page in a fence.
  ASSERT_EQ(runTool({database_, ".export md " + folder_.file("pages.md")}).status, 0);
  const std::string md = readFile(folder_.file("pages.md"));
  EXPECT_EQ(md.rfind("# notes\\.rdb\n\n## Record 1\n", 0), 0u) << md.substr(0, 100);
  EXPECT_NE(md.find("\n## Records 2, 3, 4\n\nOne page saved as 3 segments.\n\n- Keywords: a\\-long\\.txt\n"), std::string::npos);
  EXPECT_NE(md.find("```text\n" + decoded("a-long.txt").toStdString() + "\n```\n"), std::string::npos);
}

TEST_F(ToolExportImport, ABrokenChainIsExportedAsItsMarkedSegments) {
  ASSERT_EQ(runTool({database_, ".import \"" + notes_ + "/a-long.txt\""}).status, 0);
  ASSERT_EQ(runTool({database_, "delete from allpagestore where id = '3'"}).status, 0);
  ToolRun exported = runTool({"--json", database_, ".export json " + folder_.file("pages.json")});
  EXPECT_EQ(exported.out, "{\"ok\":true,\"pages\":3,\"records\":3,\"broken\":2}\n");
  const QJsonArray pages = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(folder_.file("pages.json")))).array();
  ASSERT_EQ(pages.size(), 3);
  EXPECT_EQ(pages[1].toObject()["id"], 2);
  EXPECT_EQ(pages[1].toObject()["broken"].toString(), "This record has been split segment 2 is on record # 3");
  const QString page = QString(decoded("a-long.txt")).replace("\n", "\r\n");
  EXPECT_EQ(pages[1].toObject()["text"].toString(), QString(page.left(7500)).remove('\r'));  // its share, no stamp, no note
  EXPECT_EQ(pages[2].toObject()["text"].toString(), QString(page.mid(15000)).remove('\r'));
  EXPECT_EQ(pages[2].toObject()["id"], 4);
  EXPECT_EQ(pages[2].toObject()["broken"].toString(), "This is the last record! The first segment is on record # 2");
  ASSERT_EQ(runTool({database_, ".export txt " + folder_.file("pages")}).status, 0);
  EXPECT_EQ(QDir(QString::fromStdString(folder_.file("pages"))).entryList(QDir::Files),
            QStringList({"1.txt", "2-broken.txt", "4-broken.txt"}));
}

// An empty record table gives the first page stored the number 0, as the record window does.
TEST_F(ToolExportImport, AChainFromRecordZeroComesBackWhole) {
  ASSERT_EQ(runTool({database_, "delete from allpagestore where id = '1'", ".import \"" + notes_ + "/a-long.txt\""}).status, 0);
  ASSERT_EQ(runTool({database_, ".export json " + folder_.file("pages.json")}).status, 0);
  const QJsonArray pages = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(folder_.file("pages.json")))).array();
  ASSERT_EQ(pages.size(), 1) << readFile(folder_.file("pages.json")).substr(0, 300);
  EXPECT_EQ(pages[0].toObject()["segments"].toArray(), QJsonArray({0, 1, 2}));
  EXPECT_EQ(pages[0].toObject()["text"].toString(), decoded("a-long.txt"));
  EXPECT_FALSE(pages[0].toObject().contains("broken"));
}

TEST_F(ToolExportImport, AProgressLineNamesEachFileAndIsClearedAtTheEnd) {
  auto database = db::Database::Open(database_);
  ASSERT_TRUE(database);
  std::ostringstream out, err;
  clipnest_db::Shell shell(*database, database_, false, out, err);
  shell.showProgress(true);
  shell.run(".import '" + notes_ + "/a-long.txt' '" + notes_ + "/c-old.txt'");
  EXPECT_EQ(err.str(), "\rimporting 1 of 2: " + notes_ + "/a-long.txt\x1b[K\rimporting 2 of 2: " + notes_ +
                           "/c-old.txt\x1b[K\r\x1b[K");
  EXPECT_EQ(out.str(), "stored 2 of 2 files as 4 records\n");
  EXPECT_FALSE(shell.failed());
}

TEST_F(ToolExportImport, AFolderThatCannotBeListedIsAnErrorNotAnEmptyFolder) {
  auto database = db::Database::Open(database_);
  ASSERT_TRUE(database);
  std::ostringstream out, err;
  clipnest_db::Shell shell(*database, database_, true, out, err);
  ASSERT_EQ(::chmod(notes_.c_str(), 0311), 0);  // its files can be opened, but not listed
  {
    FolderModesHold modes;
    shell.run(".import '" + notes_ + "'");
  }
  ASSERT_EQ(::chmod(notes_.c_str(), 0755), 0);
  EXPECT_TRUE(shell.failed());
  EXPECT_EQ(out.str(), "{\"error\":{\"code\":1,\"message\":\"The folder " + notes_ + " cannot be read: Permission denied\"}}\n");
}

TEST_F(ToolExportImport, AFailedExportLeavesNothing) {
  const struct {
    std::string command;
    std::string message;
  } cases[] = {{".export md '" + folder_.file("no folder/pages.md") + "'", "could not be written"},
               {".export txt '" + notes_ + "'", "exists already"},
               {".export md " + folder_.file("two words.md"), "Use .export"},
               {".export pdf " + folder_.file("x"), "Use .export txt|md|json|csv PATH"},
               {".export md", "Use .export"},
               {".export json " + database_, "is an open database or its journal"},
               {".export txt -", "A txt export is a folder: give its PATH"},
               {".import " + folder_.file("nothing here"), "There is no file or folder"},
               {".import", "Use .import PATH..."}};
  for (const auto& c : cases) {
    ToolRun run = runTool({database_, c.command});
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.command << ": " << run.err;
  }
  EXPECT_FALSE(fileExists(folder_.file("no folder")));
  QStringList left = QDir(QString::fromStdString(folder_.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  EXPECT_EQ(left, QStringList({"my notes", "notes.rdb"}));
}

// Names are the file system's bytes under every locale: a file whose name is not UTF-8 comes in
// (its name as keywords, each stray byte the character of its number, as --json writes it) and
// exports land under names that are not UTF-8.
TEST_F(ToolExportImport, NamesThatAreNotUtf8AreTakenAsTheirBytes) {
  const std::string folder = folder_.file("caf\xE9"), file = folder + "/th\xE9.txt";
  QDir().mkpath(QString::fromStdString(folder_.path()));
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  writeFile(file, "tea");
  for (const char* locale : {"C", "C.UTF-8"}) {
    ::setenv("LC_ALL", locale, 1);
    const ToolRun imported = runTool({"--json", database_, ".import '" + folder + "'", ".import '" + file + "'"});
    EXPECT_EQ(imported.status, 0) << locale << imported.out;
    const std::string json = "{\"stored\":[{\"file\":\"" + folder_.file("caf\\u00e9/th\\u00e9.txt") + "\",\"records\":[";
    EXPECT_EQ(imported.out.rfind(json, 0), 0u) << locale << imported.out;
    const ToolRun plain = runTool({database_, ".import '" + file + "'"});
    EXPECT_EQ(plain.out, "stored 1 of 1 files as 1 records\n") << locale;
    const std::string md = folder_.file(std::string("p\xE9-") + locale + ".md"), txt = folder_.file(std::string("d\xE9-") + locale);
    const ToolRun exported = runTool({database_, ".export md '" + md + "'", ".export txt '" + txt + "'"});
    EXPECT_EQ(exported.status, 0) << locale << exported.err;
    EXPECT_NE(readFile(md).find("tea"), std::string::npos) << locale;
    EXPECT_EQ(readFile(txt + "/2.txt"), "tea") << locale;
  }
  ::unsetenv("LC_ALL");
  const ToolRun keywords = runTool({"--json", database_, "select URL from allpagestore where id = '2'"});
  EXPECT_EQ(keywords.out, "{\"fields\":[\"URL\"],\"rows\":[[\"th\xC3\xA9.txt\"]]}\n");
}

// Stored bytes that are not UTF-8 (a statement or another program wrote them): every export
// holds each as the character of its number, the very text a script parses out of --json,
// whose line stays as it was; a real "é" beside them, and a byte order mark that starts a
// text, stay what they are.
TEST_F(ToolExportImport, BytesThatAreNotUtf8AreExportedAsJsonReadsThem) {
  ASSERT_EQ(runTool({database_, "insert into allpagestore (id, TEXT, URL, DATE) values "
                                "('2', 'caf\xE9 \xA9 \xC3\xA9', 'k\xE9', 'd\x80')",
                     "insert into allpagestore (id, TEXT, URL, DATE) values ('3', '\xEF\xBB\xBFplain', 'k', 'd')"})
                .status, 0);
  const ToolRun row = runTool({"--json", database_, "select TEXT, URL, DATE from allpagestore where id = '2'"});
  ASSERT_EQ(row.out, "{\"fields\":[\"TEXT\",\"URL\",\"DATE\"],\"rows\":[[\"caf\\u00e9 \\u00a9 \xC3\xA9\",\"k\\u00e9\",\"d\\u0080\"]]}\n");
  const QJsonArray fields = QJsonDocument::fromJson(QByteArray::fromStdString(row.out)).object()["rows"].toArray()[0].toArray();
  EXPECT_EQ(fields[0].toString(), QString::fromUtf8("caf\u00e9 \u00a9 \u00e9"));
  const std::string text = "caf\xC3\xA9 \xC2\xA9 \xC3\xA9", keywords = "k\xC3\xA9", date = "d\xC2\x80";  // as UTF-8

  ASSERT_EQ(runTool({database_, ".export json " + folder_.file("pages.json"), ".export csv " + folder_.file("pages.csv"),
                     ".export md " + folder_.file("pages.md"), ".export txt " + folder_.file("pages")})
                .status, 0);
  const QJsonArray pages = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(folder_.file("pages.json")))).array();
  const QJsonObject page = pages[1].toObject();
  EXPECT_EQ(page["text"], fields[0]);
  EXPECT_EQ(page["keywords"], fields[1]);
  EXPECT_EQ(page["date"], fields[2]);
  EXPECT_NE(readFile(folder_.file("pages.json")).find("{\"id\":3,\"text\":\"\xEF\xBB\xBFplain\","), std::string::npos);
  EXPECT_EQ(readFile(folder_.file("pages") + "/3.txt"), "\xEF\xBB\xBFplain");
  EXPECT_NE(readFile(folder_.file("pages.csv")).find("\r\n2," + text + "," + keywords + "," + date + ",,\r\n"), std::string::npos);
  const std::string md = readFile(folder_.file("pages.md"));
  EXPECT_NE(md.find("- Keywords: " + keywords + "\n- Date: " + date + "\n\n```text\n" + text + "\n```\n"), std::string::npos) << md;
  EXPECT_EQ(readFile(folder_.file("pages") + "/2.txt"), text);
}

// "-" is standard input for .import (when the statements are arguments), as a file named "-".
TEST_F(ToolExportImport, ImportOfDashReadsStandardInput) {
  const ToolRun imported = runTool({"--json", database_, ".import -"}, "caf\xE9 au lait\r\n");
  EXPECT_EQ(imported.out, "{\"stored\":[{\"file\":\"-\",\"records\":[2]}],\"skipped\":[]}\n");
  const ToolRun row = runTool({"--json", database_, "select TEXT, URL from allpagestore where id = '2'"});
  EXPECT_EQ(row.out.rfind("{\"fields\":[\"TEXT\",\"URL\"],\"rows\":[[\"caf\xC3\xA9 au lait\\n", 0), 0u) << row.out;
  EXPECT_NE(row.out.find("\",\"-\"]]}"), std::string::npos) << row.out;  // the name given is the keywords
  const ToolRun script = runTool({"--json", database_}, ".import -\n");
  EXPECT_EQ(script.status, 1);
  EXPECT_EQ(script.out, "{\"error\":{\"code\":1,\"message\":\"Standard input holds the statements: give .import - as an argument\"}}\n");
}

// "-" and a name of standard output (/dev/stdout, whatever it is open on) send md, json and csv
// there, byte for byte the file an export to a path writes; what was written is told on the
// error stream, so the output is the export alone.
TEST_F(ToolExportImport, AnExportToStandardOutputIsTheOutput) {
  ASSERT_EQ(runTool({database_, ".import '" + notes_ + "/c-old.txt'"}).status, 0);
  for (const char* format : {"md", "json", "csv"}) {
    const std::string file = folder_.file(std::string("pages.") + format);
    ASSERT_EQ(runTool({database_, std::string(".export ") + format + " " + file}).status, 0);
    for (const char* target : {"-", "/dev/stdout"}) {
      const ToolRun run = runTool({database_, std::string(".export ") + format + " " + target});
      EXPECT_EQ(run.status, 0) << format << target << run.err;
      EXPECT_EQ(run.out, readFile(file)) << format << " " << target;
      EXPECT_EQ(run.err, "2 pages of 2 records written to standard output\n") << format << " " << target;
    }
  }
  const ToolRun json = runTool({"--json", database_, ".export csv -"});
  EXPECT_EQ(json.out, readFile(folder_.file("pages.csv")));
  EXPECT_EQ(json.err, "{\"ok\":true,\"pages\":2,\"records\":2,\"broken\":0}\n");
}

}  // namespace
}  // namespace dbtest
