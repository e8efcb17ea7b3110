// What the crash child tells the driver on its pipe, one line per fact. Before each record
// operation it announces the rows the operation will write (each with the hash of its four
// column texts) in one write; after the operation has returned — its commit is on the disk —
// it says so. A kill can land anywhere in between, so the driver knows at every moment what
// the file must hold and what it may hold.
//
//   ready <next record number>          the database is open and the next number found
//   save | update | delete              an operation begins; its rows follow:
//   row <id> <hash>                       the row the operation stores under <id>
//   row <id> gone                         the record the operation removes
//   end                                 the announcement is complete
//   done                                the operation returned; its commits are made
//   failed <message>                    the operation returned with an error
#pragma once

#include <string>
#include <string_view>

namespace crash {

// A short fingerprint of a stored row: FNV-1a over the four texts and their separators.
std::string rowHash(std::string_view id, std::string_view text, std::string_view keywords, std::string_view date);

inline constexpr std::string_view kGone = "gone";

}  // namespace crash
