// MD5 digests and Base64 encoding through OpenSSL's EVP interface.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// MD5 of the bytes, as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);
// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);

}  // namespace qm
