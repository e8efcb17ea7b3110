// window: the real windows on the offscreen platform. window.open.N: a double-click on the
// database in the chooser until the record window stands with its list of record numbers
// filled and painted, over 50,000 and 400,000 records (the chooser opens the file and finds
// the next record number, the record window lists the numbers; each round goes back to the
// chooser with "New DB", whose backup is removed again; then rounds that quit from the record
// window). Over 50,000 records, the handler
// calls of the record window: "Save Record!" (the record stored and committed, read back, the
// record number list rebuilt) and "Continue!" of a text search (the list rebuilt, every record
// searched, the search list filled). There is no peer: the targets are medians. What the
// windows show is checked against the file. window.paint.*: the longest time the windows went
// unpainted during each of these steps, during "New DB" and during quitting (both back the file
// up at its largest), measured by a probe widget that notes each time it is painted (target ≤ 100 ms).
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "Cases.h"
#include "Files.h"
#include "Fresh.h"
#include "Work.h"
#include "chooser/Window1.h"
#include "recordmodel/Characters.h"
#include "records/launch2.h"
#include "shell/Application.h"
#include "shell/FileNames.h"
#include "ui/Choices.h"
#include "ui/EditField.h"
#include "ui/Handler.h"
#include "ui/ListBox.h"
#include "ui/Services.h"

namespace bench {

namespace {

constexpr double kSaveTarget = 0.025, kSearchTarget = 0.500;
constexpr char kDatabaseName[] = "window.rdb";

QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

// The program's data folder, under the benchmark folder, holding a copy of the file of
// `count` records as window.rdb; every other entry is removed.
std::string dataFolderWith(Context& context, int64_t count) {
  const std::string folder = context.path(shell::dataFolderName);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const FilePair files = recordFiles(context, count);
  const std::string path = folder + "/" + kDatabaseName;
  std::filesystem::copy_file(files.ours, path);
  rereadIntoSystemCache(path);
  return path;
}

// The services of the windows while a case runs: messages noted, the program and preferences
// folders the benchmark folder.
class WindowServices {
 public:
  explicit WindowServices(Context& context) : saved_(ui::services()) {
    ui::services().message = [this](const QString& message) { messages_ << message; };
    ui::services().programFolder = [&context] { return text(context.folder); };
    ui::services().preferencesFolder = [&context] { return text(context.folder); };
  }
  ~WindowServices() { ui::services() = saved_; }
  // Fails on any message but those of `expected`.
  void requireOnly(const QString& expected, const std::string& where) {
    for (const QString& message : messages_)
      require(message == expected, where + ": unexpected message " + message.toStdString());
    messages_.clear();
  }

 private:
  ui::Services saved_;
  QStringList messages_;
};

// A window of its own whose one widget notes when it is painted: the windows are painted
// together, so the longest gap between its paints during a step is the longest any window
// went unpainted.
class PaintProbe : public QWidget {
 public:
  PaintProbe() : host_(new QWidget) {
    setParent(host_.get());
    setGeometry(0, 0, 8, 8);
    host_->resize(8, 8);
    host_->show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  ~PaintProbe() override { setParent(nullptr); }

  // The longest time without a paint while the step runs as a handler, in seconds.
  double longestGap(const std::function<void()>& step) {
    paints_.clear();
    const auto start = Clock::now();
    ui::runHandler(step);
    const auto end = Clock::now();
    double longest = 0;
    auto last = start;
    for (const auto& paint : paints_) {
      longest = std::max(longest, std::chrono::duration<double>(paint - last).count());
      last = paint;
    }
    return std::max(longest, std::chrono::duration<double>(end - last).count());
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override { paints_.push_back(Clock::now()); }

 private:
  using Clock = std::chrono::steady_clock;
  std::unique_ptr<QWidget> host_;
  std::vector<Clock::time_point> paints_;
};

void addPaintFigure(Context& context, const std::string& name, const std::vector<double>& gaps) {
  const double worst = *std::max_element(gaps.begin(), gaps.end());
  context.results.add({"window.paint." + name, worst * 1000, std::nullopt, "ms", "longest ≤ 100 ms", worst <= 0.100});
}

ui::Window& openWindowTitled(const QString& title) {
  for (ui::Window* window : ui::Window::openWindows())
    if (window->windowTitle() == title && window->isVisible()) return *window;
  throw BenchFailure("window: no window titled " + title.toStdString());
}

// Double-clicks the database in the chooser and waits until the record window's list holds
// every number and has been painted; the seconds that took.
double doubleClickUntilListed(int64_t count, PaintProbe& probe, std::vector<double>& gaps) {
  ui::Window& chooser = openWindowTitled(QStringLiteral("Select Database!"));
  auto& entries = chooser.control<ui::ListBox>("launchbox");
  int row = 0;
  while (row < entries.ListCount() && entries.Cell(row, 0) != kDatabaseName) ++row;
  require(row < entries.ListCount(), "window: the chooser does not list the database");
  entries.SetListIndex(row);
  QCoreApplication::processEvents();
  ui::Window* window = nullptr;
  const double taken = seconds([&] {
    gaps.push_back(probe.longestGap([&] { emit entries.DoubleClick(); }));
    window = &openWindowTitled(QStringLiteral("Clipnest! ") + kDatabaseName);
    const auto& numbers = window->control<ui::ListBox>("idlist2");
    while (numbers.model()->rowCount() < count + 1) QCoreApplication::processEvents();
    window->repaint();
  });
  // The chooser's window, closed by the double-click, is deleted once the program is back in its
  // event loop, as a user's next click would find it: that stretch counts to the opening's.
  gaps.back() = std::max(gaps.back(), probe.longestGap([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }));
  const auto& numbers = window->control<ui::ListBox>("idlist2");
  require(numbers.ListCount() == count + 1 && numbers.Cell(0, 0) == "id" &&
              numbers.Cell(int(count), 0) == QString::number(count),
          "window: the record window lists " + std::to_string(numbers.ListCount()) + " rows");
  return taken;
}

// Starts with the chooser (shown when it is not open yet) and leaves it open.
void windowOpen(Context& context, shell::Application& app, WindowServices& services, int64_t count) {
  const std::string path = dataFolderWith(context, count);
  app.sharedWindow1();
  PaintProbe probe;
  std::vector<double> opens, openGaps, newGaps, quitGaps;
  // Runs a step that closes the record window, which backs the file up; the backup is removed.
  const auto closing = [&](std::vector<double>& gaps, const std::function<void(records::launch2&)>& step) {
    auto* window = qobject_cast<records::launch2*>(&app.sharedLaunch2());
    gaps.push_back(probe.longestGap([&] { step(*window); }));
    services.requireOnly(QStringLiteral("Clipnest has been backed up!"), "window.open");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
      if (entry.path().filename() != kDatabaseName) std::filesystem::remove(entry.path());
  };
  for (int round = 0; round < context.options.rounds; ++round) {
    opens.push_back(doubleClickUntilListed(count, probe, openGaps));
    require(app.globals().nextRecordNumber == count + 1, "window: the next record number is not " + std::to_string(count + 1));
    closing(newGaps, [](records::launch2& window) { window.newdb_Action(); });  // backs up, shows the chooser
  }
  // Quitting closes the record window (and its backup) and ends with no window left.
  for (int round = 0; round < context.options.rounds; ++round) {
    if (round > 0) app.sharedWindow1();
    doubleClickUntilListed(count, probe, openGaps);
    closing(quitGaps, [](records::launch2& window) { window.FileQuit(); });
    require(ui::Window::openWindows().isEmpty(), "window: a window is left open after quitting");
  }
  // 100 ms up to 50,000 records; 400 ms at 400,000, and 1 ms for each 1,000 records beyond, where
  // one walk of the table to list it takes most of the time.
  const double target = count > context.amount(50000) ? std::max(0.400, double(count) / 1e6) : 0.100;
  char limit[32];
  std::snprintf(limit, sizeof limit, "median ≤ %.0f ms", target * 1000);
  context.results.add({"window.open." + std::to_string(count), median(opens) * 1000, std::nullopt, "ms", limit,
                       median(opens) <= target});
  addPaintFigure(context, "open." + std::to_string(count), openGaps);
  addPaintFigure(context, "newdb." + std::to_string(count), newGaps);
  addPaintFigure(context, "quit." + std::to_string(count), quitGaps);
}

// Every record of the file holding the words, as the search list shows it.
std::vector<recordmodel::SearchHit> expectedHits(db::Database& database, const QString& words) {
  const recordmodel::CaseFreeFinder finder(words);
  std::vector<Record> found;
  for (Record& row : ourRecords(database))
    if (finder.positionIn(text(row.text)) > 0) found.push_back(std::move(row));
  return hitsOf(found, words);
}

std::vector<recordmodel::SearchHit> shownHits(const ui::ListBox& list) {
  std::vector<recordmodel::SearchHit> hits;
  for (int row = 0; row < list.ListCount(); ++row)
    hits.push_back({list.Cell(row, 0).toInt(), list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3), list.Cell(row, 4)});
  return hits;
}

void windowCommands(Context& context, shell::Application& app, WindowServices& services) {
  const int64_t count = context.amount(50000);
  const std::string path = dataFolderWith(context, count);
  std::vector<double> saves, searches, saveGaps, searchGaps;
  PaintProbe probe;
  shell::AppGlobals& globals = app.globals();
  globals.databaseName = kDatabaseName;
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
    saves.push_back(seconds([&] { saveGaps.push_back(probe.longestGap([&] { window->savrec_Action(); })); }));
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
    searches.push_back(seconds([&] { searchGaps.push_back(probe.longestGap([&] { window->reallydelete_Action(); })); }));
  }
  globals.currentDatabase->Commit();
  const std::vector<recordmodel::SearchHit> expected = expectedHits(*globals.currentDatabase, words);
  const std::vector<recordmodel::SearchHit> shown = shownHits(window->control<ui::ListBox>("idlist"));
  require(!expected.empty() && shown == expected,
          "window: the search list shows " + digest(shown) + ", the file holds " + digest(expected));
  services.requireOnly(QString(), "window");
  context.results.add({"window.save", median(saves) * 1000, std::nullopt, "ms", "median ≤ 25 ms",
                       median(saves) <= kSaveTarget});
  context.results.add({"window.search", median(searches) * 1000, std::nullopt, "ms", "median ≤ 500 ms",
                       median(searches) <= kSearchTarget});
  addPaintFigure(context, "save", saveGaps);
  addPaintFigure(context, "search", searchGaps);
}

}  // namespace

void windowCase(Context& context) {
  {
    WindowServices services(context);
    shell::Application app;
    chooser::install(app);
    records::install(app);
    std::vector<int64_t> sizes{50000, 400000};
    if (context.options.million) sizes.push_back(1000000);
    for (const int64_t full : sizes) windowOpen(context, app, services, context.amount(full));
  }
  {
    WindowServices services(context);
    shell::Application app;
    chooser::install(app);
    records::install(app);
    windowCommands(context, app, services);
  }
  std::filesystem::remove_all(context.path(shell::dataFolderName));
}

}  // namespace bench
