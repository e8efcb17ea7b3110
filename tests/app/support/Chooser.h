// The chooser driven as the user drives it: names typed into nameinput, buttons clicked,
// rows of launchbox clicked and double-clicked, with the data folder prepared beforehand.
#pragma once

#include <QString>
#include <QStringList>

#include "support/Fixture.h"

// Messages of the name checks.
inline constexpr char takenMessage[] =
    "That name is already being used! Please choose another name!";
inline constexpr char enterNameMessage[] = "Enter a new name in the name field!";

class ChooserCommandTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path inside the data folder.
  QString dataPath(const QString& name) const;
  // Starts the program; the data folder holds what the test put there.
  void start();
  ui::Window& chooser() const;
  void click(const char* button) const;
  void typeName(const QString& name) const;
  QString typedName() const;
  // Clicks the row of launchbox that shows name.
  void select(const QString& name) const;
  void doubleClick(const QString& name) const;
  QStringList listed() const;
  // Whether the confirmation panel is showing (and the list and commands wait).
  bool panelShown() const;
  // The entries of the data folder, sorted.
  QStringList dataFolderEntries() const;
  // The titles of the open windows, oldest first.
  static QStringList openTitles();
  // Lets go of the open database, as the record window does when it closes.
  void releaseDatabase();
};
