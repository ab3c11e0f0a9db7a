#pragma once
// The board's secrets: random bytes from the operating system, and SHA-256 through OpenSSL.
//
// A player's token is "<id>.<64 hex digits>" (32 random bytes). The board keeps only a random
// salt (16 bytes) and SHA-256(salt || secret) per player, so a copy of the database gives
// nobody a token; the id in front says which row to check the secret against.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace board {

// `count` bytes from getrandom(2); throws std::runtime_error when the system has none to give.
std::string randomBytes(std::size_t count);
std::uint64_t randomSeed();

std::string toHex(std::string_view bytes);
std::string sha256(std::string_view bytes);     // 32 raw bytes
std::string sha256Hex(std::string_view bytes);  // 64 lower-case hex digits

// The hash kept for a secret: hex SHA-256 of the salt's bytes followed by the secret's text.
std::string tokenHash(std::string_view saltHex, std::string_view secret);
// Equal-length comparison that takes the same time wherever the first difference lies.
bool sameSecret(std::string_view a, std::string_view b);

struct TokenParts {
    std::int64_t id = 0;
    std::string secret;
};
// "<id>.<64 hex digits>" split; nullopt for anything else.
std::optional<TokenParts> splitToken(std::string_view token);

}  // namespace board
