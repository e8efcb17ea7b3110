// window: the real record window launch2 on the offscreen platform, over a 50,000-record
// database. Timed are the handler calls: "Save Record!" (the record stored and committed,
// read back, the record number list rebuilt) and "Continue!" of a text search (the list
// rebuilt, every record searched, the search list filled). There is no peer: the targets are
// medians of at most 100 ms and 500 ms. What the window shows is checked against the file.
#include <QStringList>
#include <filesystem>

#include "Cases.h"
#include "Files.h"
#include "Work.h"
#include "chooser/Window1.h"
#include "recordmodel/Characters.h"
#include "records/launch2.h"
#include "shell/Application.h"
#include "ui/Choices.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/Services.h"

namespace bench {

namespace {

constexpr double kSaveTarget = 0.100, kSearchTarget = 0.500;

QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

// Every record of the file holding the words, as the search list shows it.
std::vector<records::SearchHit> expectedHits(db::Database& database, const QString& words) {
  const records::CaseFreeFinder finder(words);
  std::vector<Record> found;
  for (Record& row : ourRecords(database))
    if (finder.positionIn(text(row.text)) > 0) found.push_back(std::move(row));
  return hitsOf(found, words);
}

std::vector<records::SearchHit> shownHits(const ui::ListBox& list) {
  std::vector<records::SearchHit> hits;
  for (int row = 0; row < list.ListCount(); ++row)
    hits.push_back({list.Cell(row, 0).toInt(), list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3), list.Cell(row, 4)});
  return hits;
}

}  // namespace

void windowCase(Context& context) {
  const int64_t count = context.amount(50000);
  const std::string folder = context.path("Put data files here!");
  const std::string path = folder + "/window.rdb";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(recordFiles(context, count).ours, path, std::filesystem::copy_options::overwrite_existing);

  QStringList messages;
  const ui::Services saved = ui::services();
  ui::services().message = [&messages](const QString& message) { messages << message; };
  ui::services().programFolder = [&context] { return text(context.folder); };
  ui::services().preferencesFolder = [&context] { return text(context.folder); };
  std::vector<double> saves, searches;
  {
    shell::Application app;
    chooser::install(app);
    records::install(app);
    shell::AppGlobals& globals = app.globals();
    globals.databaseName = "window.rdb";
    globals.databaseFile = ui::FolderItem::forPath(text(path));
    globals.currentDatabase = db::Database::Open(path);
    require(globals.currentDatabase != nullptr, "cannot open " + path);
    globals.nextRecordNumber = ourNextNumber(*globals.currentDatabase).next;
    auto* window = qobject_cast<records::launch2*>(&app.sharedLaunch2());
    require(window != nullptr, "no record window");
    const auto field = [window](const char* name) -> ui::EditField& { return window->control<ui::EditField>(name); };
    const ui::ListBox& numbers = window->control<ui::ListBox>("idlist2");

    for (int round = 0; round < 2 * context.options.rounds; ++round) {
      const Record page = context.data.record(count + 1 + round);
      field("page").SetText(text(page.text));
      field("urlfield").SetText(text(page.keywords));
      saves.push_back(seconds([&] { window->savrec_Action(); }));
      const QString number = QString::number(count + 1 + round);
      require(field("idfield").Text() == number && numbers.ListCount() == count + 2 + round &&
                  numbers.Cell(numbers.ListCount() - 1, 0) == number,
              "window: after saving record " + number.toStdString() + " the window shows record " +
                  field("idfield").Text().toStdString() + " and " + std::to_string(numbers.ListCount()) + " list rows");
    }

    const QString words = QString::fromLatin1(DataSet::searchWord());
    window->searchtext_Action();
    for (int round = 0; round < context.options.rounds; ++round) {
      field("urlfield").SetText(words);
      searches.push_back(seconds([&] { window->reallydelete_Action(); }));
    }
    globals.currentDatabase->Commit();
    const std::vector<records::SearchHit> expected = expectedHits(*globals.currentDatabase, words);
    const std::vector<records::SearchHit> shown = shownHits(window->control<ui::ListBox>("idlist"));
    require(!expected.empty() && shown == expected,
            "window: the search list shows " + digest(shown) + ", the file holds " + digest(expected));
  }
  ui::services() = saved;
  require(messages.isEmpty(), "window: unexpected message " + messages.value(0).toStdString());
  context.results.add({"window.save", median(saves) * 1000, std::nullopt, "ms", "median ≤ 100 ms",
                       median(saves) <= kSaveTarget});
  context.results.add({"window.search", median(searches) * 1000, std::nullopt, "ms", "median ≤ 500 ms",
                       median(searches) <= kSearchTarget});
  std::filesystem::remove_all(folder);
}

}  // namespace bench
