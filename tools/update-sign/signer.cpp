/*
 * Wraps an Ed25519 key from OpenSSL and produces the signatures the updater reads. Both generate
 * and read_pem end in the constructor, which derives the public key and its id, so a key read back
 * from its PEM file has the same identity as when it was made. Signing a package makes two
 * signatures, one over the package and one that covers the trusted comment.
 */
#include "signer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmoran::signing {

namespace update = shell::update;

// Takes ownership of the key, which key_ frees. The id is the leading bytes of the SHA-256 of the
// raw public key, so it needs no storage of its own.
SigningKey::SigningKey(EVP_PKEY* key) : key_(key, &EVP_PKEY_free) {
    size_t length = public_key_.key.size();
    EVP_PKEY_get_raw_public_key(key, public_key_.key.data(), &length);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(public_key_.key.data(), public_key_.key.size(), digest);
    std::memcpy(public_key_.key_id.data(), digest, public_key_.key_id.size());
    public_key_.comment = "untrusted comment: Velmoran signing key " + update::key_id_hex(public_key_.key_id);
}

Result<SigningKey> SigningKey::generate() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (key == nullptr) return fail("cannot make a key");
    return SigningKey(key);
}

Result<SigningKey> SigningKey::read_pem(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return fail("cannot read " + path.string() + ": " + std::strerror(errno));
    EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (key == nullptr) return fail(path.string() + " holds no readable secret key");
    // The PEM reader accepts other key types, such as RSA, but the constructor and sign_bytes rely
    // on Ed25519. The key has no owner yet, so it is freed by hand here.
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return fail(path.string() + " is not an Ed25519 key");
    }
    return SigningKey(key);
}

// No cipher is passed, so the text is unencrypted and the caller must protect it. It is copied out
// because the buffer belongs to the BIO.
Result<std::string> SigningKey::pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    if (!out || PEM_write_bio_PrivateKey(out.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return fail("cannot write the secret key");
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

Result<update::SignatureBytes> SigningKey::sign_bytes(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    update::SignatureBytes signature{};
    size_t length = signature.size();
    // The digest argument is null because Ed25519 does its own hashing and takes the message in a
    // single call.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
        return fail("signing failed");
    }
    return signature;
}

Result<update::PackageSignature> SigningKey::sign(std::string_view package, std::string comment) const {
    update::PackageSignature signature;
    signature.untrusted_comment =
        "untrusted comment: signed by Velmoran signing key " + update::key_id_hex(public_key_.key_id);
    signature.key_id = public_key_.key_id;
    VEL_ASSIGN_OR_RETURN(signature.signature, sign_bytes(package));
    signature.trusted_comment = std::move(comment);
    // Comes last because the signed bytes are built from the structure, whose package signature
    // and trusted comment must be filled in by then.
    VEL_ASSIGN_OR_RETURN(signature.comment_signature, sign_bytes(update::comment_signed_bytes(signature)));
    return signature;
}

std::string trusted_comment(std::string_view version, std::string_view platform, std::string_view file_name) {
    std::string file(file_name);
    for (char& c : file) {
        // Keeps the file name one word: "my app.zip" becomes "my_app.zip". Without the cast, UTF-8
        // bytes would be negative where char is signed and would be replaced too.
        if (c == ' ' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return "version:" + std::string(version) + " platform:" + std::string(platform) + " file:" + file;
}

}  // namespace velmoran::signing
