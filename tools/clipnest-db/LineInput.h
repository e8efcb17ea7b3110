// Standard input line by line, read so that Ctrl-C reaches the reader as an event of its own
// (the line a terminal was given so far is dropped by the terminal itself).
#pragma once

#include <string>

namespace clipnest_db {

class LineInput {
 public:
  enum class Got { Line, End, Interrupt };
  // The next line without its line end; the last line of the input may lack one.
  Got next(std::string& line);

 private:
  std::string buffer_;
  size_t start_ = 0;  // where the unread part of buffer_ begins
  bool ended_ = false;
};

}  // namespace clipnest_db
