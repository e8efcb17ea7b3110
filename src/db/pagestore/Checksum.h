// Checksums of the journal: CRC-32 (the common reflected polynomial 0xEDB88320) for its header
// records and the page records of its first layout, and a faster one for page images, which
// every commit sums twice a page.
#pragma once

#include <cstddef>
#include <cstdint>

namespace db::pagestore {

// Continues a checksum over `size` more bytes; start with `crc` = 0.
uint32_t crc32(uint32_t crc, const void* data, size_t size);

// Tells data written whole from data torn or changed (a page image and its record): two running
// sums over its big-endian 64-bit words, the second weighing each word by its place, folded to
// 32 bits. About ten times as fast as crc32; `seed` starts the first sum.
uint32_t pageChecksum(uint32_t seed, const void* data, size_t size);

}  // namespace db::pagestore
