// CRC-32 (the common reflected polynomial 0xEDB88320), used to tell complete journal records
// from torn ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace db::pagestore {

// Continues a checksum over `size` more bytes; start with `crc` = 0.
uint32_t crc32(uint32_t crc, const void* data, size_t size);

}  // namespace db::pagestore
