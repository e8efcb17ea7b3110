// Text files as "Load File!" and "Append File!" read them into the page: the bytes decoded as
// UTF-8 when they are valid UTF-8, otherwise as Windows-1252 (Latin-1 where that decoder is
// missing), so no file shows replacement marks; never more of a file than a page could take.
//
// Invariant: a file is read only when it is a regular file (a pipe or a device would keep the
// reader waiting, or never end).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "recordmodel/Outcome.h"
#include "recordmodel/Segments.h"

namespace records {

// A text of more characters than a page takes has more bytes than this (a character takes at
// most four, a byte order mark three), and so does any start of it that is this long: reading
// a file stops there, so a huge file is refused without being read whole.
inline constexpr qint64 pageFileBytes = 4 * qint64(pageCharacters + 1) + 3;

// The text of the bytes: UTF-8 when valid, otherwise Windows-1252.
QString decodeTextFile(const QByteArray& bytes);

// Reads the file at path as text, or only its first byteLimit bytes when a limit is given
// (-1: all of it); nil when it cannot be read or is no regular file.
std::optional<QString> readTextFile(const QString& path, qint64 byteLimit = -1);

// Every carriage return replaced by a line feed: how a loaded text and a stored record's text
// go into the page field.
QString withLineFeeds(QString text);

// The text of a loaded file as "Load File!" puts it into the page (withLineFeeds), or, when it
// has more than 55,000 characters, the reason it is refused.
Result<QString> loadedPage(const QString& fileText);

}  // namespace records
