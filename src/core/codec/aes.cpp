/*
 * Both public calls check the key and IV sizes, choose the OpenSSL cipher and hand off to run_cbc.
 * run_cbc drives one EVP context over the whole blocks of the data with padding switched off.
 * unpad_aes only narrows a view and never copies. A failed setup or update aborts through
 * precondition_failed instead of returning an error.
 */
#include "core/codec/aes.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace veltrin {
namespace {

constexpr std::size_t kBlock = 16;
// EVP counts in int; larger inputs go through in whole-block chunks below this size.
constexpr std::size_t kChunk = std::size_t{1} << 30;

[[noreturn]] void precondition_failed(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

Bytes run_cbc(const EVP_CIPHER* cipher, bool encrypt, ByteView key, ByteView iv, ByteView data) {
  // For example, 37 bytes give whole = 32, and the last 5 bytes are dropped.
  const std::size_t whole = data.size() - data.size() % kBlock;
  Bytes out(whole);
  // Data shorter than one block gives an empty result without creating a context.
  if (whole == 0) return out;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(),
                                encrypt ? 1 : 0) != 1) {
    precondition_failed("AES cipher setup failed");
  }
  // With padding off, EVP neither holds back a final block nor adds one. Each update then writes
  // exactly what it reads, which the written == step check below relies on.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // kChunk is a multiple of 16, so every step is whole blocks, and the context carries the CBC
  // chaining from one step to the next.
  for (std::size_t done = 0; done < whole;) {
    const std::size_t step = std::min(kChunk, whole - done);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data() + done, &written, data.data() + done,
                         static_cast<int>(step)) != 1 ||
        static_cast<std::size_t>(written) != step) {
      precondition_failed("AES block operation failed");
    }
    done += step;
  }
  return out;
}

}  // namespace

Bytes aes_cbc_decrypt(ByteView key, ByteView iv, ByteView data) {
  const EVP_CIPHER* cipher = nullptr;
  if (key.size() == 16) {
    cipher = EVP_aes_128_cbc();
  } else if (key.size() == 32) {
    cipher = EVP_aes_256_cbc();
  } else {
    precondition_failed("AES key must be 16 or 32 bytes");
  }
  if (iv.size() != kBlock) precondition_failed("AES IV must be 16 bytes");
  return run_cbc(cipher, false, key, iv, data);
}

Bytes aes_cbc_encrypt(ByteView key, ByteView iv, ByteView data) {
  if (key.size() != 16) precondition_failed("AES-128 key must be 16 bytes");
  if (iv.size() != kBlock) precondition_failed("AES IV must be 16 bytes");
  return run_cbc(EVP_aes_128_cbc(), true, key, iv, data);
}

ByteView unpad_aes(ByteView data) {
  if (data.empty()) return data;
  const std::uint8_t m = data.back();
  // m is rejected when it is 0, above 16, or longer than the data.
  if (m < 1 || m > kBlock || data.size() < m) return data;
  const ByteView tail = data.last(m);
  // For example, a tail of 03 03 03 removes three bytes, while 03 02 03 leaves the data whole.
  if (!std::all_of(tail.begin(), tail.end(), [m](std::uint8_t b) { return b == m; })) return data;
  return data.first(data.size() - m);
}

}  // namespace veltrin
