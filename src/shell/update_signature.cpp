/*
 * Turns the text forms of the update signing key and package signature into structs and back, and
 * checks a package against them. Both parsers undo an outer Base64 layer, split the result into
 * lines, then decode the binary lines inside and copy out fixed-size fields once their lengths are
 * known. verify_package takes the parsed structs and runs the Ed25519 check twice, once over the
 * package and once over the bytes that tie the trusted comment to it.
 */
#include "shell/update_signature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace velmoran::shell::update {

namespace {

constexpr size_t kKeyLineBytes = 2 + 8 + 32;
constexpr size_t kSignatureLineBytes = 2 + 8 + 64;

bool is_base64_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Splits a text made of exactly `count` lines, each ended by a line feed.
bool split_lines(std::string_view text, size_t count, std::vector<std::string_view>& lines) {
    lines.clear();
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Leftover text without a closing line feed is refused: "a\nb" fails here, while "a\nb\n"
        // gives two lines. The views point into `text`, so the caller's decoded string has to
        // outlive them.
        if (end == std::string_view::npos) return false;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines.size() == count;
}

// Carriage returns count as control characters, so a text with CRLF line ends fails; tabs pass,
// and so do bytes from 0x80 up, which lets UTF-8 comments through.
bool is_comment_text(std::string_view line) {
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

// Reads N bytes without looking at the length of `bytes`, so callers check the decoded size first.
template <size_t N>
void copy_bytes(std::array<uint8_t, N>& out, std::string_view bytes) {
    std::memcpy(out.data(), bytes.data(), N);
}

template <size_t N>
std::string_view as_text(const std::array<uint8_t, N>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), N};
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return fail("not valid Base64");
    size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    // EVP_DecodeBlock tolerates surrounding white space, so the characters are checked here first;
    // this also refuses '=' anywhere but in the final padding.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!is_base64_char(text[i])) return fail("not valid Base64");
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0 || static_cast<size_t>(written) != out.size()) return fail("not valid Base64");
    // EVP_DecodeBlock counts padding as zero bytes: "QQ==" yields 3 bytes, and dropping 2 leaves
    // the single byte "A". "QR==" decodes to the same byte but encodes back as "QQ==", so the
    // comparison below refuses it.
    out.resize(out.size() - padding);
    // Only the one canonical spelling of the bytes is accepted (no stray bits before the padding).
    if (encode_base64(out) != text) return fail("not valid Base64");
    return out;
}

std::string encode_base64(std::string_view bytes) {
    // Every started group of 3 bytes takes 4 characters, plus one for the NUL that EVP_EncodeBlock
    // appends: 42 bytes need 14 * 4 + 1 = 57, and the resize below cuts the NUL off, leaving 56.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

std::string key_id_hex(const KeyId& id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const uint8_t byte : id) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xf];
    }
    return out;
}

Result<PublicKey> parse_public_key(std::string_view text) {
    const std::string prefix = "The update signing key is malformed: ";
    if (text.empty()) return fail("No update signing key is configured");
    auto decoded = decode_base64(text);
    if (!decoded) return fail(prefix + decoded.error());
    std::vector<std::string_view> lines;
    if (!split_lines(*decoded, 2, lines)) return fail(prefix + "it is not two lines each ended by a line feed");
    if (!is_comment_text(lines[0])) return fail(prefix + "the comment line holds control characters");
    auto key_line = decode_base64(lines[1]);
    if (!key_line) return fail(prefix + "the key line is " + key_line.error());
    if (key_line->size() != kKeyLineBytes) return fail(prefix + "the key line does not hold 42 bytes");
    if (std::string_view(*key_line).substr(0, 2) != kAlgorithmTag) {
        return fail(prefix + "the algorithm tag is not \"Ed\"");
    }
    PublicKey key;
    key.comment = std::string(lines[0]);
    copy_bytes(key.key_id, std::string_view(*key_line).substr(2, 8));
    copy_bytes(key.key, std::string_view(*key_line).substr(10, 32));
    return key;
}

// Inverse of parse_public_key as long as the comment holds no control characters; a line feed in
// it would make a third line, which the parser refuses.
std::string format_public_key(const PublicKey& key) {
    std::string line(kAlgorithmTag);
    line.append(as_text(key.key_id));
    line.append(as_text(key.key));
    return encode_base64(key.comment + "\n" + encode_base64(line) + "\n");
}

Result<PackageSignature> parse_signature(std::string_view text) {
    const std::string prefix = "The update signature is malformed: ";
    if (text.empty()) return fail(prefix + "it is empty");
    auto decoded = decode_base64(text);
    if (!decoded) return fail(prefix + decoded.error());
    std::vector<std::string_view> lines;
    if (!split_lines(*decoded, 4, lines)) return fail(prefix + "it is not four lines each ended by a line feed");
    if (!is_comment_text(lines[0])) return fail(prefix + "the comment line holds control characters");
    auto signature_line = decode_base64(lines[1]);
    if (!signature_line) return fail(prefix + "the signature line is " + signature_line.error());
    if (signature_line->size() != kSignatureLineBytes) {
        return fail(prefix + "the signature line does not hold 74 bytes");
    }
    if (std::string_view(*signature_line).substr(0, 2) != kAlgorithmTag) {
        return fail(prefix + "the algorithm tag is not \"Ed\"");
    }
    if (!lines[2].starts_with(kTrustedCommentPrefix)) {
        return fail(prefix + "the third line is not a trusted comment");
    }
    // Only the text after the prefix is kept, because the comment signature covers that text and
    // not the prefix itself.
    const std::string_view trusted = lines[2].substr(kTrustedCommentPrefix.size());
    if (!is_comment_text(trusted)) return fail(prefix + "the trusted comment holds control characters");
    auto comment_signature = decode_base64(lines[3]);
    if (!comment_signature) return fail(prefix + "the comment signature is " + comment_signature.error());
    if (comment_signature->size() != 64) return fail(prefix + "the comment signature does not hold 64 bytes");

    PackageSignature out;
    out.untrusted_comment = std::string(lines[0]);
    copy_bytes(out.key_id, std::string_view(*signature_line).substr(2, 8));
    copy_bytes(out.signature, std::string_view(*signature_line).substr(10, 64));
    out.trusted_comment = std::string(trusted);
    copy_bytes(out.comment_signature, *comment_signature);
    return out;
}

// Rebuilds the four lines that parse_signature reads, putting back the prefix stripped there.
// Nothing is signed or checked: both signatures must already be in the struct.
std::string format_signature(const PackageSignature& signature) {
    std::string line(kAlgorithmTag);
    line.append(as_text(signature.key_id));
    line.append(as_text(signature.signature));
    std::string text = signature.untrusted_comment + "\n";
    text += encode_base64(line) + "\n";
    text += std::string(kTrustedCommentPrefix) + signature.trusted_comment + "\n";
    text += encode_base64(as_text(signature.comment_signature)) + "\n";
    return encode_base64(text);
}

// Gives false both for a mismatch and for a failed OpenSSL set-up, so callers can't tell them
// apart, and neither is taken as a pass.
bool ed25519_verify(const PublicKeyBytes& key, const SignatureBytes& signature, std::string_view message) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !ctx) return false;
    // No digest is named because Ed25519 does its own hashing; it also needs the whole message in
    // a single call.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::string comment_signed_bytes(const PackageSignature& signature) {
    std::string bytes(as_text(signature.signature));
    bytes += signature.trusted_comment;
    return bytes;
}

Status verify_package(const PublicKey& key, const PackageSignature& signature, std::string_view package) {
    // Comparing the ids first gives a wrong key a clearer message; the proof comes from the two
    // signature checks below.
    if (key.key_id != signature.key_id) {
        return fail("The update package was signed with another key (key id " + key_id_hex(signature.key_id) +
                    ", expected " + key_id_hex(key.key_id) + ")");
    }
    if (!ed25519_verify(key.key, signature.signature, package)) {
        return fail("The update package does not match its signature");
    }
    // The package signature is part of the message checked here, so a trusted comment taken from
    // another package's signature fails.
    if (!ed25519_verify(key.key, signature.comment_signature, comment_signed_bytes(signature))) {
        return fail("The update signature's trusted comment does not match its signature");
    }
    return {};
}

std::string trusted_comment_field(std::string_view comment, std::string_view name) {
    while (!comment.empty()) {
        const size_t end = std::min(comment.find(' '), comment.size());
        const std::string_view pair = comment.substr(0, end);
        // The colon has to follow the name directly, so "version" doesn't match "versions:2". From
        // "version:1.2.0 platform:x" it returns "1.2.0"; the first match wins, and "version:" with
        // no value reads the same as an absent field.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == ':') {
            return std::string(pair.substr(name.size() + 1));
        }
        comment.remove_prefix(std::min(end + 1, comment.size()));
    }
    return {};
}

}  // namespace velmoran::shell::update
