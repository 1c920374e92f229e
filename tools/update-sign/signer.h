#pragma once
// An update signing key: made, stored as PEM, and used to sign packages in the updater's format.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "shell/update_signature.h"
#include "util/result.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace velmoran::signing {

class SigningKey {
public:
    static Result<SigningKey> generate();
    static Result<SigningKey> read_pem(const std::filesystem::path& path);

    // PKCS #8 PEM, unencrypted.
    Result<std::string> pem() const;
    // The key id is the start of the public key's SHA-256, so it never needs storing.
    const shell::update::PublicKey& public_key() const { return public_key_; }
    Result<shell::update::SignatureBytes> sign_bytes(std::string_view message) const;
    // The package signature with its trusted comment.
    Result<shell::update::PackageSignature> sign(std::string_view package, std::string trusted_comment) const;

private:
    explicit SigningKey(EVP_PKEY* key);
    std::shared_ptr<EVP_PKEY> key_;
    shell::update::PublicKey public_key_;
};

// The trusted comment the app checks: "version:<v> platform:<key> file:<name>".
std::string trusted_comment(std::string_view version, std::string_view platform, std::string_view file_name);

}  // namespace velmoran::signing
