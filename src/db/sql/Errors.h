// The statement and engine error codes of the dialect and the messages built from names.
// Fixed messages are written where they arise; these helpers keep the codes in one place.
#pragma once

#include <string>

#include "db/pagestore/Status.h"

namespace db::sql {

namespace err {
constexpr int kExpecting = 200;       // a required word or symbol is missing
constexpr int kInvalid = 201;         // a name, constraint, operator or key is not acceptable
constexpr int kInvalidTable = 202;    // SELECT from a table that does not exist
constexpr int kValidation = 203;      // a table's column list cannot be read
constexpr int kAmbiguous = 205;
constexpr int kUnknown = 206;
constexpr int kMismatch = 208;
constexpr int kTableExists = 2000;
constexpr int kCreateFailed = 2001;
constexpr int kUnsupportedType = 2002;
constexpr int kTableOperation = 2003;
constexpr int kFormat = 2004;
constexpr int kBlob = 2005;
}  // namespace err

inline Status expecting(const std::string& message) { return Status::error(err::kExpecting, message); }
inline Status invalid(const std::string& message) { return Status::error(err::kInvalid, message); }

inline Status primaryKeyViolation() {
  return Status::error(err::kTableOperation, "Insert failed: primary key violation");
}

}  // namespace db::sql
