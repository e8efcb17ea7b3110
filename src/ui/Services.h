// The platform services the handlers reach through the runtime: messages and questions, file
// dialogs, the browser, the clock, Yield and the two folders. Each is one replaceable
// function, so a test can script the user's answers, read every message shown and point the
// folders elsewhere.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace ui {

struct FileType;

struct Services {
  std::function<void(const QString& text)> message;
  // True when the user chose `yes`, false for `no`.
  std::function<bool(const QString& text, const QString& yes, const QString& no)> question;
  // The chosen file's path; empty when the user cancels.
  std::function<QString(const FileType& type)> openFileDialog;
  std::function<QString(const FileType& type, const QString& suggestedName)> saveFileDialog;
  std::function<void(const QString& address)> showURL;
  std::function<QDateTime()> now;
  std::function<void()> yield;
  std::function<QString()> programFolder;
  std::function<QString()> preferencesFolder;
};

// The services in force; starts with the real ones. Tests assign members and restore them.
Services& services();
// The real services, for restoring.
Services defaultServices();

// Shows text in a modal box titled "Message" with one OK button and no icon; returns on OK.
void Message(const QString& text);
// Asks in a modal box titled "Message" with two buttons, `yes` and `no` (the default, and
// what Escape chooses), and no icon; true when the user chose `yes`.
bool Question(const QString& text, const QString& yes, const QString& no);
// Hands an address to the system, which opens it in the user's default browser.
void ShowURL(const QString& address);
// Runs the runtime's periodic tasks (see Yield.h) without dispatching window events, and keeps
// the windows of a long handler painted (BusyCursor.h).
void Yield();
// The folder holding the program file; relative file names resolve against it.
QString ProgramFolder();
// The user's configuration folder.
QString PreferencesFolder();

}  // namespace ui
