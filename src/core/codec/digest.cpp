/*
 * Computes MD5 and SHA-2 digests through OpenSSL's EVP interface, feeding each piece of input in
 * turn into one context, so the result equals the digest of the pieces joined together. Every
 * public function sizes its output to its algorithm and hands the work to digest_into.
 */
#include "core/codec/digest.hpp"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace veltrin {
namespace {

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Digests never fail on valid contexts; a failure here means the crypto library is unusable.
void digest_into(const EVP_MD* md, std::initializer_list<ByteView> parts, std::uint8_t* out) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Each step runs only while every step before it succeeded, so one failure skips the rest and
  // reaches the abort below.
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1;
  for (ByteView part : parts) {
    ok = ok && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
  }
  ok = ok && EVP_DigestFinal_ex(ctx.get(), out, nullptr) == 1;
  if (!ok) {
    std::fputs("message digest failed\n", stderr);
    std::abort();
  }
}

}  // namespace

std::array<std::uint8_t, 16> md5(std::initializer_list<ByteView> parts) {
  std::array<std::uint8_t, 16> out{};
  digest_into(EVP_md5(), parts, out.data());
  return out;
}

std::array<std::uint8_t, 32> sha256(std::initializer_list<ByteView> parts) {
  std::array<std::uint8_t, 32> out{};
  digest_into(EVP_sha256(), parts, out.data());
  return out;
}

Bytes sha384(ByteView data) {
  Bytes out(48);
  digest_into(EVP_sha384(), {data}, out.data());
  return out;
}

Bytes sha512(ByteView data) {
  Bytes out(64);
  digest_into(EVP_sha512(), {data}, out.data());
  return out;
}

}  // namespace veltrin
