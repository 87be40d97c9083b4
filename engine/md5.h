// engine/md5.h: MD5 digests (RFC 1321).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

std::array<uint8_t, 16> Md5(std::string_view bytes);
std::string Md5Hex(std::string_view bytes);       // 32 upper-case hexadecimal digits
std::string Md5HexLower(std::string_view bytes);  // 32 lower-case hexadecimal digits

}  // namespace engine
