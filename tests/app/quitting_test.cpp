// Ending the program: every way of quitting runs the windows' Close handlers first; the event
// loop ends when no window is left once the running handler has returned, and not while a
// handler closes one window and shows another.
#include <QAction>
#include <QEventLoop>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "recordmodel/RecordModel.h"
#include "shell/AppGlobals.h"
#include "support/Fixture.h"
#include "support/Folders.h"
#include "ui/Handler.h"
#include "ui/MenuBar.h"
#include "ui/PushButton.h"

namespace {

struct WayToQuit {
  const char* name;
  std::function<void(ui::Window& chooser)> quit;
};

const WayToQuit waysToQuit[] = {
    {"QuitButton",
     [](ui::Window& chooser) {
       QTest::mouseClick(&chooser.control<ui::PushButton>("quit"), Qt::LeftButton);
     }},
    {"FileQuitItem", [](ui::Window& chooser) { chooser.menuBar()->item("FileQuit").trigger(); }},
    {"FileQuitShortcut",
     [](ui::Window& chooser) {
       activate(chooser);
       QTest::keyClick(&chooser, Qt::Key_Q, Qt::ControlModifier);
     }},
    {"CloseBox", [](ui::Window& chooser) { clickCloseBox(chooser); }},
};

void PrintTo(const WayToQuit& way, std::ostream* out) { *out << way.name; }

// The record window lists the records of the open database: the chooser leaves one open.
void openRecordDatabase(shell::AppGlobals& globals, const QString& path) {
  globals.databaseName = QFileInfo(path).fileName();
  globals.databaseFile = ui::FolderItem::forPath(path);
  globals.currentDatabase = db::Database::Create(path.toStdString());
  ASSERT_TRUE(globals.currentDatabase);
  ASSERT_TRUE(recordmodel::createRecordTable(globals));
}

class QuittingTest : public AppTest, public ::testing::WithParamInterface<WayToQuit> {};

}  // namespace

TEST_P(QuittingTest, EndsTheProgramAfterTheChoosersClose) {
  // A database was chosen in this run, so the chooser's Close removes the scratch file.
  const QString scratch = preferencesPath("deletemeQX");
  writeFile(scratch, "scratch");
  app->globals().databaseFile = ui::FolderItem::forPath("Put data files here!/a.rdb");
  startProgram();
  ui::Window* chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);

  EXPECT_EQ(runLoop([&] { GetParam().quit(*chooser); }), 0);
  EXPECT_FALSE(QFileInfo::exists(scratch));
  EXPECT_TRUE(ui::Window::openWindows().isEmpty());
  EXPECT_EQ(app->globals().scratchDatabaseFile->AbsolutePath(), scratch);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, QuittingTest, ::testing::ValuesIn(waysToQuit),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, CloseKeepsTheScratchFileUntilADatabaseHasBeenChosen) {
  const QString scratch = preferencesPath("deletemeQX");
  writeFile(scratch, "scratch");
  startProgram();
  EXPECT_EQ(runLoop([this] { app->quit(); }), 0);
  EXPECT_TRUE(QFileInfo::exists(scratch));
}

TEST_F(AppTest, HandlerThatClosesOneWindowAndShowsAnotherKeepsTheProgramRunning) {
  startProgram();
  openRecordDatabase(app->globals(), programPath("Put data files here!/Notes.rdb"));
  QPointer<ui::Window> chooser = window("Select Database!");
  // A modal message in between runs a nested event loop, as the real box does.
  ui::services().message = [](const QString&) {
    QEventLoop box;
    QTimer::singleShot(20, &box, &QEventLoop::quit);
    box.exec();
  };
  QStringList seen;
  const auto result = runLoop([&] {
    ui::runHandler([&] {
      chooser->close();
      ui::Message("between the windows");
      app->sharedLaunch2();
    });
    QTimer::singleShot(100, [&] {
      for (QWidget* shown : visibleWindows()) seen << shown->windowTitle();
      app->quit();
    });
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(chooser.isNull());
  EXPECT_EQ(seen, QStringList{"Clipnest! Notes.rdb"});
}

// A window closed by a handler stays until the handler has returned, also where the rest of
// the handler lets the toolkit deliver its posted events (a long step's progress does).
TEST_F(AppTest, AWindowClosedByAHandlerIsDeletedOnlyAfterIt) {
  startProgram();
  QPointer<ui::Window> chooser = window("Select Database!");
  bool livedThrough = false;
  ui::runHandler([&] {
    chooser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    livedThrough = !chooser.isNull();
  });
  EXPECT_TRUE(livedThrough);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(chooser.isNull());
}

TEST_F(AppTest, HandlerThatClosesTheLastWindowEndsTheProgramWhenItReturns) {
  startProgram();
  ui::Window* chooser = window("Select Database!");
  bool ranToItsEnd = false;
  const auto result = runLoop([&] {
    ui::runHandler([&] {
      chooser->close();
      QCoreApplication::processEvents();  // the end waits for the handler, not for the loop
      ranToItsEnd = true;
    });
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(ranToItsEnd);
}

TEST_F(AppTest, RecordWindowIsTheSharedInstanceUntilItCloses) {
  startProgram();
  openRecordDatabase(app->globals(), programPath("Put data files here!/Notes.rdb"));
  ui::Window& first = app->sharedLaunch2();
  EXPECT_EQ(&app->sharedLaunch2(), &first);
  EXPECT_EQ(first.windowTitle(), "Clipnest! Notes.rdb");
  EXPECT_EQ(first.content()->size(), QSize(511, 382));
  EXPECT_EQ(first.content()->palette().color(QPalette::Window), QColor(33, 57, 165));
  QPointer<ui::Window> closed = &first;
  first.close();
  ui::Window& second = app->sharedLaunch2();
  EXPECT_NE(&second, closed.data());
  EXPECT_TRUE(second.isVisible());
}

TEST_F(AppTest, AQuitAskedWhileAHandlerRunsComesAfterItsEnd) {
  startProgram();
  bool openInside = false;
  const std::optional<int> ended = runLoop([&] {
    ui::runHandler([&] {
      app->quitWhenNoHandlerRuns();  // as the end signals ask, in a message's event loop
      QCoreApplication::processEvents();
      openInside = window("Select Database!") != nullptr;
    });
  });
  EXPECT_TRUE(openInside);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(ui::Window::openWindows().isEmpty());
}
