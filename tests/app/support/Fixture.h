// Test fixtures. UiTest replaces the platform services: messages, questions (answered as the
// test says) and opened addresses are recorded, the program and preferences folders are
// temporary folders, and the working directory is a third one. AppTest adds the application
// with the real windows registered.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "shell/Application.h"
#include "ui/Services.h"
#include "ui/Window.h"

// A text in a failure message: printable characters as they are, others as \uXXXX.
void PrintTo(const QString& text, std::ostream* out);

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString programPath(const QString& name) const { return QDir(program_.path()).filePath(name); }
  QString preferencesPath(const QString& name) const {
    return QDir(preferences_.path()).filePath(name);
  }

  QStringList messages;
  // Every question asked, and the answer each gets (the `no` choice unless a test says yes).
  QStringList questions;
  bool answerYes = false;
  QStringList openedAddresses;

 private:
  QTemporaryDir program_;
  QTemporaryDir preferences_;
  QTemporaryDir elsewhere_;
  QString savedWorkingDirectory_;
  ui::Services savedServices_;
};

class AppTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Start-up as the program does it, without the event loop.
  void startProgram();
  // The visible top-level windows.
  static QList<QWidget*> visibleWindows();
  // The open window of that title; fails the test when there is not exactly one.
  ui::Window* window(const QString& title) const;
  // Runs the event loop after scheduling action; returns its result, or nothing when it did
  // not end within a few seconds (it is then ended).
  std::optional<int> runLoop(const std::function<void()>& action);

  std::unique_ptr<shell::Application> app;
};

// AppTest with the program started and its chooser at hand.
class ChooserTest : public AppTest {
 protected:
  void SetUp() override;
  ui::Window* chooser = nullptr;
};

// Makes the window the active one, as a click into it would.
void activate(QWidget& window);
// What the window system sends when the user clicks a window's close box.
void clickCloseBox(QWidget& window);
