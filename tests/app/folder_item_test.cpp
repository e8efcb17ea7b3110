// Folder items: resolving against the program folder, entries by position in readdir order,
// renaming inside the folder, deleting files only, copying with replacement, text files.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/Fixture.h"
#include "support/Folders.h"
#include "recordmodel/TextFiles.h"
#include "ui/FolderItem.h"
#include "ui/TextFile.h"

namespace {

class FolderItemTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    data = ui::FolderItem::forPath("Put data files here!");
    data->CreateAsFolder();
    ASSERT_TRUE(data->IsFolder());
  }
  QString dataPath(const QString& name) const { return QDir(data->AbsolutePath()).filePath(name); }
  std::shared_ptr<ui::FolderItem> data;
};

}  // namespace

TEST_F(FolderItemTest, RelativeNamesResolveAgainstTheProgramFolder) {
  EXPECT_EQ(data->AbsolutePath(), programPath("Put data files here!"));
  EXPECT_EQ(data->Name(), "Put data files here!");
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("Put data files here!")));
  data->CreateAsFolder();  // again: nothing happens
  EXPECT_EQ(data->Child("a.rdb")->AbsolutePath(), dataPath("a.rdb"));
  EXPECT_EQ(ui::FolderItem::forPath("/tmp/x.txt")->AbsolutePath(), "/tmp/x.txt");
}

TEST_F(FolderItemTest, EntriesByPositionFollowReaddirWithHiddenEntriesAndFolders) {
  for (const char* name : {"b.rdb", ".hidden", "a.txt", "c"}) writeFile(dataPath(name), "x");
  ASSERT_TRUE(QDir(data->AbsolutePath()).mkdir("folder"));
  const QStringList expected = readdirNames(data->AbsolutePath());
  ASSERT_EQ(data->EntryNames(), expected);
  ASSERT_EQ(expected.size(), 5);
  QStringList names;
  for (int position = 1; position <= 5; ++position) names << data->Item(position)->Name();
  EXPECT_EQ(names, expected);
  EXPECT_EQ(data->Item(0), nullptr);
  EXPECT_EQ(data->Item(6), nullptr);
  EXPECT_TRUE(data->Child("a.txt")->EntryNames().isEmpty());  // a file has no entries
}

TEST_F(FolderItemTest, RenameStaysInsideTheFolderAndNeverReplaces) {
  writeFile(dataPath("old.rdb"), "old");
  writeFile(dataPath("taken.rdb"), "taken");
  auto item = data->Child("old.rdb");
  for (const char* refused : {"../out.rdb", "sub/x.rdb", "..", ".", "", "taken.rdb"})
    EXPECT_FALSE(item->SetName(refused)) << refused;
  EXPECT_EQ(readFile(dataPath("taken.rdb")), "taken");
  ASSERT_TRUE(item->SetName("new.rdb"));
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
  EXPECT_FALSE(data->Child("sub")->Delete());
  EXPECT_TRUE(data->Child("sub")->Exists());
  EXPECT_FALSE(data->Child("missing")->Delete());
}

TEST_F(FolderItemTest, CopyReplacesTheDestinationOnlyWhenItSucceeds) {
  writeFile(dataPath("db.rdb"), QByteArray(200000, 'd'));
  writeFile(dataPath("backup.rdb"), "earlier backup");
  EXPECT_TRUE(data->Child("db.rdb")->CopyFileTo(*data->Child("backup.rdb")));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), QByteArray(200000, 'd'));
  EXPECT_TRUE(data->Child("db.rdb")->CopyFileTo(*data->Child("backup.rdb"), 8256));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), QByteArray(8256, 'd'));

  writeFile(dataPath("backup.rdb"), "earlier backup");
  EXPECT_FALSE(data->Child("missing.rdb")->CopyFileTo(*data->Child("backup.rdb")));
  EXPECT_FALSE(data->Child("db.rdb")->CopyFileTo(*data->Child("no folder")->Child("x.rdb")));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), "earlier backup");
  EXPECT_EQ(QDir(data->AbsolutePath()).entryList(QDir::Files).size(), 2);  // no leftovers
}

// Between two file systems the kernel may refuse to copy: the bytes are then read and written.
TEST_F(FolderItemTest, CopiesFromAnotherFileSystem) {
  QTemporaryDir memory(QStringLiteral("/dev/shm/clipnest-XXXXXX"));
  if (!memory.isValid()) GTEST_SKIP() << "no /dev/shm";
  QByteArray bytes(3 << 20, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
  writeFile(memory.filePath("db.rdb"), bytes);
  EXPECT_TRUE(ui::FolderItem::forPath(memory.filePath("db.rdb"))->CopyFileTo(*data->Child("backup.rdb")));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), bytes);
  EXPECT_TRUE(ui::FolderItem::forPath(memory.filePath("db.rdb"))->CopyFileTo(*data->Child("backup.rdb"), 1 << 21));
  EXPECT_EQ(readFile(dataPath("backup.rdb")), bytes.left(1 << 21));
}

TEST_F(FolderItemTest, TextFilesReadAsUtf8OrWindows1252AndWrittenAsUtf8) {
  writeFile(dataPath("utf8.txt"), "gr\xc3\xbc\xc3\x9f\r\nline");
  writeFile(dataPath("old.txt"), "\x93quoted\x94 caf\xe9");
  EXPECT_EQ(recordmodel::readTextFile(dataPath("utf8.txt")), QString::fromUtf8("gr\xc3\xbc\xc3\x9f\r\nline"));
  EXPECT_EQ(recordmodel::readTextFile(dataPath("old.txt")),
            QString::fromUtf8("\xe2\x80\x9cquoted\xe2\x80\x9d caf\xc3\xa9"));
  EXPECT_EQ(recordmodel::readTextFile(dataPath("old.txt"), 7), QString::fromUtf8("\xe2\x80\x9cquoted"));
  EXPECT_EQ(recordmodel::readTextFile(dataPath("missing.txt")), std::nullopt);
  EXPECT_EQ(recordmodel::readTextFile(data->AbsolutePath()), std::nullopt);  // a folder is no text file

  writeFile(dataPath("export.txt"), "previous contents");
  auto out = data->Child("export.txt")->CreateTextFile();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Write(QString::fromUtf8("Stra\xc3\x9f" "e\n")));
  EXPECT_EQ(readFile(dataPath("export.txt")), "previous contents");  // replaced on Close
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(readFile(dataPath("export.txt")), "Stra\xc3\x9f" "e\n");
  EXPECT_EQ(data->Child("no folder")->Child("x.txt")->CreateTextFile(), nullptr);
}
