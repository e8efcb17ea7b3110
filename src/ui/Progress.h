// The progress of a long step (copying a large file, say): after about a second, a small
// modal window in the program's colours shows what is being done and how far it has got
// ("1,204 of 6,301 MB copied"); while it shows, the windows keep being painted and answer
// the window system (the user's input waits for the step's end, and no handler starts
// meanwhile: a window's close box waits too). It goes when the step ends. A step that ends
// sooner shows nothing. A step with no count to show gets a bar that only says it is busy.
//
// The innermost step with a progress is told by every Yield that it is still working, so a
// step that loops without a count shows its busy bar once it has run long.
//
// A step whose calls may block for long (copying, flushing to the disk) runs on a thread of its
// own through whileRunning, and the windows are painted meanwhile however long one call
// takes; such a step touches no window.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>  // whole, for the QPointer of the window
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QProgressBar;

namespace ui {

class Progress {
 public:
  // caption: what is being done ("Clipnest is backing up window.rdb!").
  explicit Progress(QString caption);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Bytes done of total so far; shows the window once the step has run a second.
  void bytesDone(qint64 done, qint64 total);
  // As bytesDone, for a step that has nothing to count.
  void stillWorking();

  // Told the bytes done and the bytes in all, from the step's own thread.
  using Told = std::function<void(qint64 done, qint64 total)>;
  // Runs `step` on a thread of its own and waits for its end, showing its progress (its
  // bytes once it has told any, else a busy bar) and keeping the windows painted meanwhile.
  // What the step throws is thrown here.
  void whileRunning(const std::function<void(const Told& told)>& step);
  // The window while it shows, else nil.
  QWidget* window() const { return window_; }

  // How long a step runs before its progress shows; tests shorten it.
  static void setShowAfter(qint64 milliseconds);
  // Called by Yield: the innermost step still running is still working.
  static void yielded();

 private:
  void show();
  void tell(std::optional<std::pair<qint64, qint64>> bytes);
  QString caption_;
  QElapsedTimer clock_;
  QElapsedTimer answered_;  // since the windows last answered
  QPointer<QWidget> window_;
  QLabel* count_ = nullptr;
  QProgressBar* bar_ = nullptr;
  bool counted_ = false;  // bytes have been shown
  Progress* outer_;       // the step this one runs in, if any
};

// "1,204 of 6,301 MB copied" (megabytes of 1,000,000 bytes, in the user's locale).
QString bytesCopiedText(qint64 done, qint64 total);

}  // namespace ui
