// .export FORMAT PATH: every record of the record table as the pages the user saved (chains of
// segments joined, a broken chain's segments each a page of its own, marked), in one of four
// formats:
//   txt   a folder PATH (which must not exist yet) with one UTF-8 file per page, named from its
//         record numbers: "12.txt", a chain "12-13-14.txt", a broken chain's segment "13-broken.txt"
//   md    one Markdown file: a heading per page, its keywords and date, the page in a fenced block
//   json  one array of objects {"id", "text", "keywords", "date"} (numbers as JSON numbers), with
//         "segments" for a chain and "broken" (its note) for a broken chain's segment
//   csv   RFC 4180: a header line, then id, text, keywords, date, segments, broken per page
// Everything is written by name (db/SafeFiles.h): under a partial name beside PATH, flushed, and
// renamed into place at the end, so a failed export leaves PATH as it was. PATH is never
// followed when it is a link, and a link, a folder, FIFO or device, a read-only file, or the
// database or its journal (by identity, whatever the name) is refused and left as it was.
// (The command sends md, json and csv to standard output itself when PATH is "-" or names it.)
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace recordmodel {
struct StoredPage;
}

namespace clipnest_db {

enum class ExportFormat { Txt, Md, Json, Csv };

std::optional<ExportFormat> exportFormat(const std::string& name);

// The pages as one file of the format (md, json or csv; a txt export is a folder, not a text).
std::string exportText(const std::vector<recordmodel::StoredPage>& pages, ExportFormat format, const std::string& title);

// Writes the pages; the error in words when that failed (and nothing was put in place). PATH
// is taken as the file system's bytes.
std::optional<std::string> writeExport(const std::vector<recordmodel::StoredPage>& pages, ExportFormat format,
                                       const std::string& path, const std::string& title);

}  // namespace clipnest_db
