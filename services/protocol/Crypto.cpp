/*
 * Wraps OpenSSL's one-shot SHA-256 and HMAC-SHA256 in functions that return a fixed 32-byte array.
 * A failed call or an unexpected output size throws std::runtime_error, so no caller gets a partly
 * filled digest.
 */
#include "services/protocol/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace ta::services {

Digest Sha256(ByteView data) {
    Digest out{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != out.size())
        throw std::runtime_error("SHA-256 failed");
    return out;
}

Digest HmacSha256(ByteView key, ByteView data) {
    Digest out{};
    unsigned int size = 0;
    // OpenSSL wants a non-null key pointer even for an empty key.
    static constexpr std::uint8_t kEmpty = 0;
    const void* keyData = key.empty() ? &kEmpty : key.data();
    if (HMAC(EVP_sha256(), keyData, static_cast<int>(key.size()), data.data(), data.size(), out.data(),
             &size) == nullptr ||
        size != out.size())
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

bool ConstantTimeEqual(ByteView a, ByteView b) {
    // The sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both inputs.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace ta::services
