#pragma once
// The update signing formats and their Ed25519 check.
//
// Public key: the Base64 of two lines, each ended by a line feed: a free comment line, then the
// Base64 of 42 bytes: the algorithm tag "Ed", an 8-byte key id and the 32-byte Ed25519 public key.
//
// Package signature: the Base64 of four lines, each ended by a line feed:
//   1. a free (unsigned) comment line;
//   2. the Base64 of 74 bytes: "Ed", the signer's 8-byte key id, the Ed25519 signature of the package;
//   3. "trusted comment: " and the trusted comment text;
//   4. the Base64 of the Ed25519 signature of the package signature's 64 bytes followed by the
//      trusted comment text, so that the comment cannot be changed without the key.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace velmoran::shell::update {

inline constexpr std::string_view kAlgorithmTag = "Ed";
inline constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";

using KeyId = std::array<uint8_t, 8>;
using PublicKeyBytes = std::array<uint8_t, 32>;
using SignatureBytes = std::array<uint8_t, 64>;

struct PublicKey {
    std::string comment;
    KeyId key_id{};
    PublicKeyBytes key{};
};

struct PackageSignature {
    std::string untrusted_comment;
    KeyId key_id{};
    SignatureBytes signature{};
    std::string trusted_comment;
    SignatureBytes comment_signature{};
};

// Strict Base64 (standard alphabet, padded, canonical): anything else fails.
Result<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

// Upper-case hexadecimal, as key ids are shown.
std::string key_id_hex(const KeyId& id);

Result<PublicKey> parse_public_key(std::string_view text);
std::string format_public_key(const PublicKey& key);

Result<PackageSignature> parse_signature(std::string_view text);
std::string format_signature(const PackageSignature& signature);

bool ed25519_verify(const PublicKeyBytes& key, const SignatureBytes& signature, std::string_view message);

// The bytes the comment signature covers.
std::string comment_signed_bytes(const PackageSignature& signature);

// Passes only when the key ids match, the package signature verifies over `package` and the
// trusted comment's signature verifies. Checks nothing of the comment's content.
Status verify_package(const PublicKey& key, const PackageSignature& signature, std::string_view package);

// A field of a trusted comment written as space-separated "name:value" pairs; empty when absent.
std::string trusted_comment_field(std::string_view comment, std::string_view name);

}  // namespace velmoran::shell::update
