// Writing exports; see Export.h.
#include "Export.h"

#include <QSet>
#include <algorithm>

#include "JsonText.h"
#include "db/Database.h"
#include "recordmodel/Chains.h"
#include "recordmodel/StoredText.h"

namespace clipnest_db {

namespace {

// Turns a list of saved pages into a folder of text files or into a single md, json or csv file.
// writeExport picks the path by format: the single-file formats are first built whole in memory
// and then handed to writeFile, while txt goes to writeFolder, which calls writeFile once per
// page. Errors come back as a sentence, and an empty optional means success. Each page must hold
// at least one record number, because the json and csv builders take the front of its ids.
std::string utf8(const QString& text) { return text.toStdString(); }

// The page's record numbers as a file name: "12", "12-13-14", "13-broken". A record whose id is
// not a plain number (only a statement can make one) is named by its place in the export.
QString fileStem(const recordmodel::StoredPage& page, size_t place) {
  QStringList parts;
  for (const QString& id : page.ids) {
    const bool number = !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    if (!number) return QStringLiteral("page-%1").arg(place + 1);
    parts << id;
  }
  return parts.join('-') + (page.isBroken() ? QStringLiteral("-broken") : QString());
}

// JSON allows no leading zeros in a number, and the limit of nine digits keeps the value within 32
// bits. So "12" is written as 12, while "007", a ten-digit id and an empty one become strings.
std::string numberOrString(const QString& id) {
  const bool number = !id.isEmpty() && id.size() < 10 && (id[0] != '0' || id == "0") &&
                      std::all_of(id.begin(), id.end(), [](QChar c) { return c >= '0' && c <= '9'; });
  return number ? utf8(id) : jsonString(utf8(id));
}

std::string jsonText(const std::vector<recordmodel::StoredPage>& pages) {
  std::string out = "[";
  for (size_t i = 0; i < pages.size(); ++i) {
    const recordmodel::StoredPage& page = pages[i];
    out += i == 0 ? "\n" : ",\n";
    out += "{\"id\":" + numberOrString(page.ids.front()) + ",\"text\":" + jsonString(utf8(page.text)) +
           ",\"keywords\":" + jsonString(utf8(page.keywords)) + ",\"date\":" + jsonString(utf8(page.date));
    if (page.isChain()) {
      out += ",\"segments\":[";
      for (size_t k = 0; k < page.ids.size(); ++k) out += (k ? "," : "") + numberOrString(page.ids[k]);
      out += "]";
    }
    if (page.isBroken()) out += ",\"broken\":" + jsonString(utf8(page.brokenNote));
    out += "}";
  }
  return out + "\n]\n";
}

// A field is quoted only when it holds a comma, a quote or a line end, and inner quotes are
// doubled: a "b", c becomes "a ""b"", c".
std::string csvField(const QString& text) {
  std::string field = utf8(text);
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvText(const std::vector<recordmodel::StoredPage>& pages) {
  std::string out = "id,text,keywords,date,segments,broken\r\n";
  for (const recordmodel::StoredPage& page : pages) {
    QStringList segments;
    if (page.isChain()) segments = QStringList(page.ids.begin(), page.ids.end());
    for (const QString& field : {page.ids.front(), page.text, page.keywords, page.date, segments.join(' ')})
      out += csvField(field) + ",";
    out += csvField(page.brokenNote) + "\r\n";
  }
  return out;
}

// Markdown punctuation in a line of text escaped, so keywords and dates read as written.
QString markdownLine(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (QStringLiteral("\\`*_{}[]<>()#+-.!|~").contains(c)) out += '\\';
    // A line feed would end the heading or list item early, so it becomes a blank.
    out += c == '\n' ? QChar(' ') : c;
  }
  return out;
}

// A fence longer than every run of backquotes in the text.
QString fenceFor(const QString& text) {
  int longest = 0, run = 0;
  // The run grows with each backquote and falls back to 0 at any other character. A text whose
  // longest run is 3 gets a fence of 4; one without backquotes gets the minimum of 3.
  for (QChar c : text) longest = std::max(longest, run = c == '`' ? run + 1 : 0);
  return QString(std::max(3, longest + 1), '`');
}

std::string markdownText(const std::vector<recordmodel::StoredPage>& pages, const std::string& title) {
  QString out = "# " + markdownLine(recordmodel::storedText(title)) + "\n";
  for (const recordmodel::StoredPage& page : pages) {
    QStringList ids(page.ids.begin(), page.ids.end());
    out += "\n## " + QString::fromLatin1(page.isChain() ? "Records " : "Record ") + markdownLine(ids.join(", ")) + "\n\n";
    if (page.isChain()) out += QStringLiteral("One page saved as %1 segments.\n\n").arg(page.ids.size());
    if (page.isBroken())
      out += "A segment of a broken chain: " + markdownLine(page.brokenNote) + ".\n\n";
    out += "- Keywords: " + markdownLine(page.keywords) + "\n- Date: " + markdownLine(page.date) + "\n\n";
    const QString fence = fenceFor(page.text);
    out += fence + "text\n" + page.text + (page.text.endsWith('\n') || page.text.isEmpty() ? "" : "\n") + fence + "\n";
  }
  return utf8(out);
}

std::optional<std::string> failureOf(const db::FileOutcome& outcome) {
  if (outcome) return std::nullopt;
  return outcome.message;
}

std::optional<std::string> writeFile(const std::string& path, const std::string& bytes) {
  return failureOf(db::writeFileByName(path, [&](int fd) { return db::writeAll(fd, bytes); }));
}

// One file per page in a new folder, made under a partial name and given its own once whole.
std::optional<std::string> writeFolder(const std::vector<recordmodel::StoredPage>& pages, const std::string& path) {
  return failureOf(db::makeFolderByName(path, [&](int folder) {
    QSet<QString> used;
    for (size_t i = 0; i < pages.size(); ++i) {
      QString name = fileStem(pages[i], i) + ".txt";
      for (int k = 2; used.contains(name); ++k) name = fileStem(pages[i], i) + QStringLiteral("-%1.txt").arg(k);  // a number twice
      used.insert(name);
      if (!db::writeFileIn(folder, utf8(name), utf8(pages[i].text))) return false;
    }
    return true;
  }));
}

}  // namespace

std::optional<ExportFormat> exportFormat(const std::string& name) {
  if (name == "txt") return ExportFormat::Txt;
  if (name == "md") return ExportFormat::Md;
  if (name == "json") return ExportFormat::Json;
  if (name == "csv") return ExportFormat::Csv;
  return std::nullopt;
}

std::string exportText(const std::vector<recordmodel::StoredPage>& pages, ExportFormat format, const std::string& title) {
  switch (format) {
    case ExportFormat::Md: return markdownText(pages, title);
    case ExportFormat::Json: return jsonText(pages);
    case ExportFormat::Csv: return csvText(pages);
    case ExportFormat::Txt: break;
  }
  return {};
}

std::optional<std::string> writeExport(const std::vector<recordmodel::StoredPage>& pages, ExportFormat format,
                                       const std::string& path, const std::string& title) {
  if (format == ExportFormat::Txt) return writeFolder(pages, path);
  return writeFile(path, exportText(pages, format, title));
}

}  // namespace clipnest_db
