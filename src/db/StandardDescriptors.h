// Descriptors 0, 1 and 2 are where a program writes its output and reads its input. A program
// started with one of them closed would get it back for the next file it opens, and its output
// (or its reading of input) would then go into that file: a database, a journal, an export.
// Each program calls openStandardDescriptors first thing in main; the engine itself never keeps
// a file it opens on one of them (see the file layer).
#pragma once

namespace db {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (for reading on 0, for
// writing on 1 and 2), so output to a closed stream goes nowhere. False when /dev/null could
// not be opened: the program should end at once.
bool openStandardDescriptors();

}  // namespace db
