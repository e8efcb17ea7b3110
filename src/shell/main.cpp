// Start-up: --help and --version are answered without a window; otherwise the runtime starts,
// AppGlobals and the menu bar come into being, the shared chooser opens, and the event loop runs
// until the program quits or no window is left.
#include <QApplication>
#include <QIcon>

#include "chooser/Window1.h"
#include "db/StandardDescriptors.h"
#include "records/launch2.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/EndSignals.h"

int main(int argc, char** argv) {
  if (!db::openStandardDescriptors()) return 1;
  if (const auto answered = shell::answerCommandLine(argc, argv)) return *answered;
  QApplication runtime(argc, argv);
  // The desktop shows the program's own icon on its windows and matches them to the desktop
  // entry org.example.clipnest.desktop, named after the application id as the metainfo is.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/clipnest.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.clipnest"));
  shell::Application app;
  chooser::install(app);
  records::install(app);
  shell::quitOnEndSignals(app);
  return app.run();
}
