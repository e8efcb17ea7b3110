// Text files as "Load File!" and "Append File!" read them (and the command-line tool's import):
// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252 (Latin-1 where that decoder is
// missing), so no file shows replacement marks. At most textFileBytes are read, so a file far
// longer than a page is refused without being read whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "recordmodel/Outcome.h"
#include "recordmodel/Segments.h"

namespace recordmodel {

// A text of more characters than a page takes has more bytes than this (a character takes at
// most four, a byte order mark three), and so does any start of it that is this long.
inline constexpr qint64 textFileBytes = 4 * qint64(pageCharacters + 1) + 3;

QString decodeText(const QByteArray& bytes);

// The text of the regular file at path, of its first byteLimit bytes (all when negative); nil
// when it is no regular file or cannot be read.
std::optional<QString> readTextFile(const QString& path, qint64 byteLimit = textFileBytes);

// Every carriage return replaced by a line feed: how a loaded text and a stored record's text
// go into the page field.
QString withLineFeeds(QString text);

// The text of a loaded file as "Load File!" puts it into the page (withLineFeeds), or, when it
// has more than 55,000 characters, the reason it is refused.
Result<QString> loadedPage(const QString& fileText);

}  // namespace recordmodel
