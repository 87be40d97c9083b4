/*
 * Hashes bytes with OpenSSL's EVP interface and writes the 16-byte digest as 32 hex digits in
 * either case.
 */
#include "engine/md5.h"

#include <openssl/evp.h>

#include <memory>

namespace engine {

std::array<uint8_t, 16> Md5(std::string_view bytes) {
  // These zeros are the result when the context cannot be made or the digest cannot be started or
  // fed.
  std::array<uint8_t, 16> out{};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned int len = 0;
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1 &&
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) == 1)
    EVP_DigestFinal_ex(ctx.get(), out.data(), &len);
  return out;
}

static std::string Hex(const std::array<uint8_t, 16>& d, const char* digits) {
  std::string s(32, '0');
  for (size_t i = 0; i < d.size(); ++i) {
    // The high half of the byte comes first, so 0xA7 becomes "A7".
    s[2 * i] = digits[d[i] >> 4];
    s[2 * i + 1] = digits[d[i] & 15];
  }
  return s;
}

std::string Md5Hex(std::string_view bytes) { return Hex(Md5(bytes), "0123456789ABCDEF"); }
std::string Md5HexLower(std::string_view bytes) { return Hex(Md5(bytes), "0123456789abcdef"); }

}  // namespace engine
