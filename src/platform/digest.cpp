// MD5 and Base64 on OpenSSL 3 (EVP_Digest and EVP_EncodeBlock; the old MD5() is deprecated).
#include "platform/digest.h"

#include <openssl/evp.h>

#include <vector>

#include "engine/log.h"

namespace qm {

std::string Md5Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) != 1) {
    eng::Log::Error("md5 failed");
    return {};
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(kHex[md[i] >> 4]);
    out.push_back(kHex[md[i] & 15]);
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  // EVP_EncodeBlock takes an int length; payment members are tiny, but stay safe on huge input.
  std::string result;
  size_t pos = 0;
  constexpr size_t kChunk = 3 * (1 << 20);  // a multiple of 3 keeps the padding at the very end
  while (pos < bytes.size()) {
    size_t n = std::min(kChunk, bytes.size() - pos);
    int written = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data() + pos),
                                  static_cast<int>(n));
    result.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
    pos += n;
  }
  return result;
}

}  // namespace qm
