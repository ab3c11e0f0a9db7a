/*
 * Draws random bytes from the kernel, hashes text with OpenSSL, and takes apart the tokens built
 * on both. tokenHash() turns the salt back into bytes but hashes the secret as its hex text, so
 * the code that stores a hash and the code that checks it must pass both in the same form. Nothing
 * here keeps state between calls.
 */
#include "board/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace board {

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        // The kernel may hand over fewer bytes than asked for, or a signal may interrupt the call,
        // so the loop asks for the rest until `count` is reached.
        const ssize_t n = ::getrandom(out.data() + got, count - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    return out;
}

std::uint64_t randomSeed() {
    const std::string bytes = randomBytes(8);
    std::uint64_t seed = 0;
    std::memcpy(&seed, bytes.data(), sizeof seed);
    return seed;
}

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, because a byte from 0x80 up would be a negative index where char is signed; 0xAF
    // gives 'a' then 'f'.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string sha256Hex(std::string_view bytes) { return toHex(sha256(bytes)); }

namespace {
std::string fromHex(std::string_view hex) {
    std::string out;
    // The input must be hex as toHex() writes it: two digits make one byte, so "0aff" becomes 0x0A
    // 0xFF.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned value = 0;
        std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        out += static_cast<char>(value);
    }
    return out;
}
bool isHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
}  // namespace

std::string tokenHash(std::string_view saltHex, std::string_view secret) {
    std::string input = fromHex(saltHex);
    input.append(secret);
    return sha256Hex(input);
}

bool sameSecret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<TokenParts> splitToken(std::string_view token) {
    const std::size_t dot = token.find('.');
    // At most 18 digits may stand before the dot, and 999999999999999999 still fits an int64.
    if (dot == std::string_view::npos || dot == 0 || dot > 18) return std::nullopt;
    TokenParts parts;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + dot, parts.id);
    // from_chars stops at the first character that is no digit, so "12x." leaves `end` short of
    // the dot; it does accept a minus sign, hence the test for a positive id.
    if (ec != std::errc() || end != token.data() + dot || parts.id <= 0) return std::nullopt;
    const std::string_view secret = token.substr(dot + 1);
    if (secret.size() != 64 || !isHex(secret)) return std::nullopt;
    parts.secret = std::string(secret);
    return parts;
}

}  // namespace board
