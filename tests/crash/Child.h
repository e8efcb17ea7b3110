// The crash child: the part of the crash test that is killed.
#pragma once

#include <cstdint>
#include <string>

namespace crash {

// Opens the database at path as the chooser does, then saves, updates and deletes records
// through the record model as the record window's commands do, until it is killed; what
// each operation is about to write, and that it returned, goes to pipeFd (Protocol.h).
// Every changing file operation first pauses for a random moment, so that a kill from
// outside often lands between the steps of a commit. Returns only when it cannot go on.
int runChild(const std::string& path, uint32_t seed, int pipeFd);

}  // namespace crash
