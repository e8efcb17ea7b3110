// The names files are made under until they are whole and take their own: hidden, beside the
// final name, unique, and recognisably part-made ("NAME" is made as ".NAME.partial-k3x9q0ab").
#pragma once

#include <string>
#include <string_view>

namespace db::pagestore {

std::string partialNameFor(const std::string& name);
// The same for a path: the partial name in the folder of `path`.
std::string partialPathFor(const std::string& path);

// Whether `name` is one partialNameFor makes: "." NAME ".partial-" and eight of a-z, 0-9.
bool isPartialName(std::string_view name);

}  // namespace db::pagestore
