// Files and folders made for a test, and the file system's own listing as the oracle for the
// enumeration order.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes bytes to path (making the file); fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The names readdir gives for folder, "." and ".." left out, in readdir's order.
QStringList readdirNames(const QString& folder);
