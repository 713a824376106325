// MD5 and Base64 against published test vectors.
#include "platform/digest.h"

#include <gtest/gtest.h>

namespace {

TEST(Digest, Md5KnownVectors) {
  struct Case {
    const char* in;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(qm::Md5Hex(c.in), c.hex) << c.in;
}

TEST(Digest, Base64PaddingAndUtf8) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xc3\xa9t\xc3\xa9", "w6l0w6k="},
      {std::string("\0\xff", 2), "AP8="},
  };
  for (const auto& c : cases) EXPECT_EQ(qm::Base64Encode(c.in), c.out) << c.in;
  // Long input: no line breaks, as the signature needs one unbroken text.
  std::string longText(1000, 'x');
  EXPECT_EQ(qm::Base64Encode(longText).find('\n'), std::string::npos);
  EXPECT_EQ(qm::Base64Encode(longText).size(), 4 * ((1000 + 2) / 3));
}

}  // namespace
