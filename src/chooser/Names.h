// The names the chooser compares and accepts: title case for the clash test, and the names
// that cannot name a file of the data folder.
#pragma once

#include <QString>

namespace chooser {

// Each word's first character upper case and the rest lower case, words being separated by
// blanks, in the user's locale: "my db.rdb" becomes "My Db.rdb".
QString titleCase(const QString& text);

// Why a typed name cannot name an entry of the data folder (a path separator, a control
// character, a line separator, a broken surrogate pair, "." or ".."); empty when it can.
QString refusedNameMessage(const QString& name);

}  // namespace chooser
