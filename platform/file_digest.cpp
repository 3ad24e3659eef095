/*
 * Streams a file through an incremental SHA-256 in chunks of 64 KiB, so memory use does not grow
 * with the file. FileSha256 opens the file, sets up the platform's hash, has FeedFile push each
 * chunk into it and turns the finished digest into hex. A failure at any of these steps gives
 * nothing rather than the digest of a part.
 */
#include "platform/file_digest.h"

#ifdef _WIN32
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

namespace platform {

namespace {

using Chunk = std::array<char, 65536>;

std::string HexText(const unsigned char* bytes, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    // Two digits and the terminating zero: byte 10 becomes "0a".
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

// Feeds every byte of `in` to `add`; false when a read or `add` fails.
template <typename Add>
bool FeedFile(std::ifstream& in, Add add) {
  Chunk chunk{};
  // The last read usually comes up short and sets failbit, yet gcount still counts its bytes: a
  // file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    if (!add(reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<std::size_t>(in.gcount())))
      return false;
  }
  // Reaching the end sets failbit too, so only badbit marks a read error.
  return !in.bad();
}

#ifdef _WIN32
// One hash object of the SHA-256 provider, closed with its provider.
class Sha256Hash {
 public:
  Sha256Hash() {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&provider_, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      provider_ = nullptr;
      return;
    }
    // After a failure here ready() is false, but the destructor still closes the provider.
    if (!BCRYPT_SUCCESS(BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0))) hash_ = nullptr;
  }
  ~Sha256Hash() {
    if (hash_) BCryptDestroyHash(hash_);
    if (provider_) BCryptCloseAlgorithmProvider(provider_, 0);
  }
  Sha256Hash(const Sha256Hash&) = delete;
  Sha256Hash& operator=(const Sha256Hash&) = delete;

  bool ready() const { return hash_ != nullptr; }
  bool add(const unsigned char* bytes, std::size_t size) {
    return BCRYPT_SUCCESS(BCryptHashData(hash_, const_cast<PUCHAR>(bytes), static_cast<ULONG>(size), 0));
  }
  // To be called once, after the last add: a finished hash takes no more data.
  std::optional<std::string> finish() {
    std::array<unsigned char, 32> digest{};
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0)))
      return std::nullopt;
    return HexText(digest.data(), digest.size());
  }

 private:
  BCRYPT_ALG_HANDLE provider_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};
#endif

}  // namespace

std::optional<std::string> FileSha256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
#ifdef _WIN32
  Sha256Hash hash;
  if (!hash.ready()) return std::nullopt;
  if (!FeedFile(in, [&](const unsigned char* bytes, std::size_t size) { return hash.add(bytes, size); }))
    return std::nullopt;
  return hash.finish();
#else
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  if (!FeedFile(in, [&](const unsigned char* bytes, std::size_t size) {
        return EVP_DigestUpdate(context.get(), bytes, size) == 1;
      }))
    return std::nullopt;
  // Room for the largest digest of the library; length comes back as 32 for SHA-256, giving 64 hex
  // digits.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return std::nullopt;
  return HexText(digest.data(), length);
#endif
}

}  // namespace platform
