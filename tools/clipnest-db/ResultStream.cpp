// Writing results as their rows come; see ResultStream.h.
#include "ResultStream.h"

#include "JsonText.h"

namespace clipnest_db {

ResultStream::ResultStream(bool json, std::ostream& out, std::vector<std::string> fields)
    : json_(json), out_(out), fields_(std::move(fields)) {}

void ResultStream::add(std::vector<std::string> row) {
  if (writing_) {
    json_ ? writeJsonRow(row) : table_->add(row);
    return;
  }
  for (const std::string& cell : row) keptBytes_ += cell.size();
  kept_.push_back(std::move(row));
  if (kept_.size() >= kKeptRows || keptBytes_ >= kKeptBytes) startWriting();
}

void ResultStream::startWriting() {
  writing_ = true;
  if (json_) {
    out_ << "{\"fields\":" << jsonArray(fields_) << ",\"rows\":[";
    for (const auto& row : kept_) writeJsonRow(row);
  } else {
    table_.emplace(out_, fields_, kept_);
  }
  kept_.clear();
  kept_.shrink_to_fit();
}

void ResultStream::writeJsonRow(const std::vector<std::string>& row) {
  out_ << (firstJsonRow_ ? "" : ",") << jsonArray(row);
  firstJsonRow_ = false;
}

void ResultStream::finish() {
  if (!writing_) startWriting();
  if (json_) out_ << "]}\n";
}

void ResultStream::endWithError(int code, const std::string& message) {
  out_ << "],\"error\":{\"code\":" << code << ",\"message\":" << jsonString(message) << "}}\n";
}

}  // namespace clipnest_db
