// Folder items: resolving against the program folder, entries by position in readdir order,
// renaming inside the folder, deleting files only, copying with replacement (the backup copy),
// text files.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "support/Fixture.h"
#include "support/Folders.h"
#include "recordmodel/TextFiles.h"
#include "ui/FolderItem.h"
#include "records/Backup.h"

namespace {

// Folder items are run against real files in a data folder that is made inside the program folder
// before each test. A test prepares files with plain helpers, acts through an item reached by
// Child, Item or forPath, and then reads the disk again without going through the item, so a wrong
// answer from the item cannot hide a wrong result on disk. Refused operations are checked as
// closely as successful ones: they report failure and leave existing files as they were.
class FolderItemTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    data = ui::FolderItem::forPath("Put data files here!");
    data->CreateAsFolder();
    // A fatal failure here keeps the test body from running, so no test works on a folder that was
    // not made.
    ASSERT_TRUE(data->IsFolder());
  }
  QString dataPath(const QString& name) const { return QDir(data->AbsolutePath()).filePath(name); }
  std::shared_ptr<ui::FolderItem> data;
};

}  // namespace

TEST_F(FolderItemTest, RelativeNamesResolveAgainstTheProgramFolder) {
  EXPECT_EQ(data->AbsolutePath(), programPath("Put data files here!"));
  EXPECT_EQ(data->Name(), "Put data files here!");
  // Shows that the name was not resolved against the working directory, which depends on how the
  // tests are started.
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("Put data files here!")));
  data->CreateAsFolder();  // again: nothing happens
  EXPECT_EQ(data->Child("a.rdb")->AbsolutePath(), dataPath("a.rdb"));
  EXPECT_EQ(ui::FolderItem::forPath("/tmp/x.txt")->AbsolutePath(), "/tmp/x.txt");
}

TEST_F(FolderItemTest, EntriesByPositionFollowReaddirWithHiddenEntriesAndFolders) {
  for (const char* name : {"b.rdb", ".hidden", "a.txt", "c"}) writeFile(dataPath(name), "x");
  ASSERT_TRUE(QDir(data->AbsolutePath()).mkdir("folder"));
  // The order of readdir is up to the file system, so the expected names are read from the folder
  // instead of being written out. Four files and one folder make the five entries.
  const QStringList expected = readdirNames(data->AbsolutePath());
  ASSERT_EQ(data->EntryNames(), expected);
  ASSERT_EQ(expected.size(), 5);
  QStringList names;
  for (int position = 1; position <= 5; ++position) names << data->Item(position)->Name();
  EXPECT_EQ(names, expected);
  // Positions count from 1; one before the first and one past the last give null, not an error.
  EXPECT_EQ(data->Item(0), nullptr);
  EXPECT_EQ(data->Item(6), nullptr);
  EXPECT_TRUE(data->Child("a.txt")->EntryNames().isEmpty());  // a file has no entries
}

TEST_F(FolderItemTest, RenameStaysInsideTheFolderAndNeverReplaces) {
  writeFile(dataPath("old.rdb"), "old");
  writeFile(dataPath("taken.rdb"), "taken");
  auto item = data->Child("old.rdb");
  // Names that lead out of the folder or into another one, the two dot names, an empty name and a
  // name already in use. The same item is renamed below, so a refusal must leave it usable.
  for (const char* refused : {"../out.rdb", "sub/x.rdb", "..", ".", "", "taken.rdb"})
    EXPECT_FALSE(item->SetName(refused)) << refused;
  EXPECT_EQ(readFile(dataPath("taken.rdb")), "taken");
  ASSERT_TRUE(item->SetName("new.rdb"));
  // The item follows its file and answers with the new name.
  EXPECT_EQ(item->Name(), "new.rdb");
  EXPECT_EQ(readFile(dataPath("new.rdb")), "old");
  EXPECT_FALSE(QFileInfo::exists(dataPath("old.rdb")));
  EXPECT_FALSE(data->Child("missing.rdb")->SetName("x.rdb"));
}

TEST_F(FolderItemTest, DeleteRemovesFilesOnly) {
  writeFile(dataPath("a.rdb"), "a");
  ASSERT_TRUE(QDir(data->AbsolutePath()).mkdir("sub"));
  EXPECT_TRUE(data->Child("a.rdb")->Delete());
  EXPECT_FALSE(data->Child("a.rdb")->Exists());
  // The folder is empty, so it is refused for being a folder and not for what it holds.
  EXPECT_FALSE(data->Child("sub")->Delete());
  EXPECT_TRUE(data->Child("sub")->Exists());
  EXPECT_FALSE(data->Child("missing")->Delete());
}

bool copied(const std::shared_ptr<ui::FolderItem>& from, const std::shared_ptr<ui::FolderItem>& to,
            std::optional<qint64> length = std::nullopt) {
  return bool(records::copyDatabaseFile(*from, *to, length));
}

TEST_F(FolderItemTest, CopyReplacesTheDestinationOnlyWhenItSucceeds) {
  writeFile(dataPath("db.rdb"), QByteArray(200000, 'd'));
  writeFile(dataPath("backup.rdb"), "earlier backup");
  EXPECT_TRUE(copied(data->Child("db.rdb"), data->Child("backup.rdb")));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), QByteArray(200000, 'd'));
  EXPECT_TRUE(copied(data->Child("db.rdb"), data->Child("backup.rdb"), 8256));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), QByteArray(8256, 'd'));

  writeFile(dataPath("backup.rdb"), "earlier backup");
  EXPECT_FALSE(copied(data->Child("missing.rdb"), data->Child("backup.rdb")));
  EXPECT_FALSE(copied(data->Child("db.rdb"), data->Child("no folder")->Child("x.rdb")));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), "earlier backup");
  EXPECT_EQ(QDir(data->AbsolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no leftovers
}

// Between two file systems the kernel may refuse to copy: the bytes are then read and written.
TEST_F(FolderItemTest, CopiesFromAnotherFileSystem) {
  QTemporaryDir memory(QStringLiteral("/dev/shm/clipnest-XXXXXX"));
  if (!memory.isValid()) GTEST_SKIP() << "no /dev/shm";
  QByteArray bytes(3 << 20, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
  writeFile(memory.filePath("db.rdb"), bytes);
  EXPECT_TRUE(copied(ui::FolderItem::forPath(memory.filePath("db.rdb")), data->Child("backup.rdb")));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), bytes);
  EXPECT_TRUE(copied(ui::FolderItem::forPath(memory.filePath("db.rdb")), data->Child("backup.rdb"), 1 << 21));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), bytes.left(1 << 21));
}

// A large file goes in pieces, each written to the disk as it goes: every byte arrives in its
// place, whole or cut inside a piece, by the kernel's copy and by reads and writes, and the
// progress counts up to the end.
TEST_F(FolderItemTest, AFileOfManyPiecesIsCopiedByteForByte) {
  QTemporaryDir memory(QStringLiteral("/dev/shm/clipnest-XXXXXX"));
  QByteArray bytes((41 << 20) + 4099, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(qint64(i) * 131 % 253);
  std::vector<QString> sources{dataPath("large.rdb")};
  if (memory.isValid()) sources.push_back(memory.filePath("large.rdb"));  // another file system
  for (const QString& source : sources) {
    writeFile(source, bytes);
    for (const qint64 length : {qint64(bytes.size()), qint64((17 << 20) + 5)}) {
      std::vector<off_t> told;
      const auto progress = [&told](off_t done, off_t /*total*/) { told.push_back(done); };
      ASSERT_TRUE(records::copyDatabaseFile(*ui::FolderItem::forPath(source), *data->Child("backup.rdb"), length, progress));
      EXPECT_TRUE(readFile(dataPath("backup.rdb")) == bytes.left(length)) << source.toStdString() << " " << length;
      EXPECT_GT(told.size(), 1u);
      EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
      EXPECT_EQ(told.back(), length);
    }
  }
}

// A sparse file's copy keeps its holes: it takes no more room on the disk than the file.
TEST_F(FolderItemTest, ACopyOfASparseFileKeepsItsHoles) {
  const QString sparse = dataPath("sparse.rdb");
  writeFile(sparse, "head");
  {
    QFile file(sparse);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(256) << 20));
    ASSERT_EQ(file.write("tail"), 4);
  }
  ASSERT_TRUE(copied(data->Child("sparse.rdb"), data->Child("backup.rdb")));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), readFile(sparse));
  struct stat original {}, copy {};
  ASSERT_EQ(::stat(QFile::encodeName(sparse).constData(), &original), 0);
  ASSERT_EQ(::stat(QFile::encodeName(dataPath("backup.rdb")).constData(), &copy), 0);
  EXPECT_LE(copy.st_blocks, original.st_blocks + 16) << "the copy takes room for its holes";
  EXPECT_LT(copy.st_blocks * 512, 4 << 20);
}

TEST_F(FolderItemTest, TextFilesReadAsUtf8OrWindows1252) {
  writeFile(dataPath("utf8.txt"), "gr\xc3\xbc\xc3\x9f\r\nline");
  writeFile(dataPath("old.txt"), "\x93quoted\x94 caf\xe9");
  EXPECT_EQ(recordmodel::readTextFile(dataPath("utf8.txt")), QString::fromUtf8("gr\xc3\xbc\xc3\x9f\r\nline"));
  EXPECT_EQ(recordmodel::readTextFile(dataPath("old.txt")),
            QString::fromUtf8("\xe2\x80\x9cquoted\xe2\x80\x9d caf\xc3\xa9"));
  EXPECT_EQ(recordmodel::readTextFile(dataPath("old.txt"), 7), QString::fromUtf8("\xe2\x80\x9cquoted"));
  EXPECT_EQ(recordmodel::readTextFile(dataPath("missing.txt")), std::nullopt);
  EXPECT_EQ(recordmodel::readTextFile(data->AbsolutePath()), std::nullopt);  // a folder is no text file

}
