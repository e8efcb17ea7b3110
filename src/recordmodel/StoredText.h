// Stored bytes as text, one way for every reader of the record table: the record window and
// its search, the command-line tool's exports and its --json answers. Valid UTF-8 stands as it
// is; each byte that is not part of valid UTF-8 (a file written by another program, a statement
// given such bytes) is the character of its number, U+0080 to U+00FF, as if read as Latin-1.
// A byte order mark at the start is a character of the text like any other. So no byte
// becomes U+FFFD or is dropped: every byte's value can be read back from the text, and a script
// that parses --json (which writes such a byte \u00XX) gets the same text as the exports hold.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

namespace recordmodel {

// The length of the valid UTF-8 sequence at the front of `bytes`, 0 when it is not one
// (overlong, a surrogate, beyond U+10FFFF, cut short, a stray continuation byte).
size_t utf8SequenceLength(std::string_view bytes);

QString storedText(std::string_view bytes);

}  // namespace recordmodel
