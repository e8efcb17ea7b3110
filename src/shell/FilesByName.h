// The windows' side of writing files by name (db/SafeFiles.h): the program's words for what
// the writer refuses, and text files written through it.
#pragma once

#include <QString>
#include <string>

#include "db/Database.h"

namespace shell {

// The sentence for a refused write, naming the file: "Clipnest will not write over the open
// database Notes.rdb!". Empty for a write that was done, or that failed (the failure's own
// message says what went wrong).
QString refusalSentence(const db::FileOutcome& outcome, const QString& name);

// Writes `text` as UTF-8 to the file at `path`, replacing a regular file there.
db::FileOutcome writeTextFile(const std::string& path, const QString& text);

// The file a name picked in a file dialog stands for: a link there is resolved once, here;
// the name itself when it is no link or its link leads nowhere (the writer refuses it then).
std::string resolvedDialogAnswer(const std::string& path);

}  // namespace shell
