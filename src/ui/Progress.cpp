// The progress window of long steps; see Progress.h.
#include "ui/Progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "ui/BusyCursor.h"
#include "ui/Controls.h"

namespace ui {

namespace {

qint64 showAfterMilliseconds = 1000;
constexpr std::chrono::milliseconds lookEvery{10};  // at a step on a thread of its own
constexpr qint64 answerEveryMilliseconds = 40;
constexpr int background = 2177445;  // every window's
constexpr int noticeColour = 16775156;  // the about window's notice

Progress* innermost = nullptr;

QLabel* label(QWidget& window, const QRect& at, int size) {
  auto* text = new QLabel(&window);
  text->setGeometry(at);
  text->setFont(fontOfSize(size));
  text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  QPalette colours = text->palette();
  colours.setColor(QPalette::WindowText, rgb(noticeColour));
  text->setPalette(colours);
  return text;
}

}  // namespace

QString bytesCopiedText(qint64 done, qint64 total) {
  const QLocale locale;
  const auto megabytes = [&](qint64 bytes) { return locale.toString((bytes + 999999) / 1000000); };
  return QStringLiteral("%1 of %2 MB copied").arg(megabytes(done), megabytes(total));
}

void Progress::setShowAfter(qint64 milliseconds) { showAfterMilliseconds = milliseconds; }

Progress::Progress(QString caption) : caption_(std::move(caption)), outer_(std::exchange(innermost, this)) {
  clock_.start();
}

Progress::~Progress() {
  innermost = outer_;
  delete window_;
}

void Progress::yielded() {
  if (innermost) innermost->stillWorking();
}

void Progress::show() {
  // Titled and coloured as every window of the program is; no close box (the step cannot be
  // stopped half-way), and no window beneath it takes input meanwhile.
  auto* window = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window->setObjectName(QStringLiteral("progress"));
  window->setWindowTitle(QStringLiteral("Message"));
  window->setWindowRole(QStringLiteral("progress"));  // told apart from a message by the window system
  window->setWindowModality(Qt::ApplicationModal);
  window->setFixedSize(320, 110);
  window->setAutoFillBackground(true);
  QPalette colours = window->palette();
  colours.setColor(QPalette::Window, rgb(background));
  window->setPalette(colours);
  QLabel* caption = label(*window, {10, 12, 300, 22}, 14);
  caption->setText(caption_);
  caption->setObjectName(QStringLiteral("progresscaption"));
  bar_ = new QProgressBar(window);
  bar_->setGeometry(20, 44, 280, 18);
  bar_->setTextVisible(false);
  bar_->setAccessibleName(caption_);
  count_ = label(*window, {10, 72, 300, 22}, 12);
  count_->setObjectName(QStringLiteral("progresscount"));
  window_ = window;
  window->show();
}

void Progress::bytesDone(qint64 done, qint64 total) { tell(std::pair(done, total)); }

void Progress::stillWorking() { tell(std::nullopt); }

void Progress::tell(std::optional<std::pair<qint64, qint64>> bytes) {
  if (!window_ && clock_.elapsed() < showAfterMilliseconds) {
    busy::keepPainted();  // the windows stay painted meanwhile
    return;
  }
  if (!window_) show();
  if (bytes) {
    counted_ = true;
    const auto [done, total] = *bytes;
    count_->setText(bytesCopiedText(done, total));
    // The bar counts in kilobytes, so that files beyond 2 GB stay within its range.
    bar_->setRange(0, int(std::max<qint64>(total / 1024, 1)));
    bar_->setValue(int(std::min(done, total) / 1024));
  } else if (!counted_) {
    bar_->setRange(0, 0);  // busy, with no end to show
  }
  busy::keepPainted();
  // While it shows, the windows also answer the window system (the user's input waits for
  // the step's end), at most every 40 ms.
  if (answered_.isValid() && answered_.elapsed() < answerEveryMilliseconds) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  answered_.start();
}

void Progress::whileRunning(const std::function<void(const Told& told)>& step) {
  std::atomic<qint64> done{0}, total{-1};  // total: none told yet
  std::mutex guard;
  std::condition_variable ended;
  bool finished = false;
  std::exception_ptr failure;
  std::jthread worker([&] {  // joined on the way out, also when telling throws
    try {
      step([&](qint64 bytes, qint64 all) {
        done = bytes;
        total = all;
      });
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(guard);
    finished = true;
    ended.notify_one();
  });
  const auto told = [&] { total < 0 ? stillWorking() : bytesDone(done, total); };
  {
    std::unique_lock lock(guard);
    while (!ended.wait_for(lock, lookEvery, [&] { return finished; })) {
      lock.unlock();
      told();
      lock.lock();
    }
  }
  worker.join();
  told();  // the end is shown too, and a step that ended at once still had its turn
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ui
