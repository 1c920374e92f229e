/*
 * Covers the text forms of update keys and signatures and the check of a package against them.
 * Keys and signatures are Base64 texts that wrap several lines, some of which are Base64
 * themselves, so the helpers decode the outer layer, alter one line and encode it again. Parsing
 * is tested for the message each malformed field gives, and verification for the message each
 * altered input gives. A fresh signing key is made for the tests that need one, so expected
 * results are built from that key and not from fixed bytes.
 */
#include "shell/update_signature.h"

#include <gtest/gtest.h>

#include "signer.h"

namespace velmoran::shell::update {
namespace {

using signing::SigningKey;

// Makes a new key pair on each call. The test with a second key relies on two calls giving
// different keys.
SigningKey make_key() {
    auto key = SigningKey::generate();
    EXPECT_TRUE(key.ok());
    return std::move(key).value();
}

// Only for text known to decode, since the result is not checked before its value is taken.
std::string decoded(std::string_view text) { return decode_base64(text).value(); }

// The text of a key or signature with line `index` replaced.
std::string with_line(const std::string& encoded, size_t index, const std::string& line) {
    std::string text = decoded(encoded);
    size_t start = 0;
    // Each round moves `start` just past the next line feed. For "a\nb\n" and index 1, `start`
    // goes from 0 to 2 and `end` is 3, so only "b" is replaced and its line feed stays. The index
    // must name an existing line.
    for (size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    const size_t end = text.find('\n', start);
    return encode_base64(text.replace(start, end - start, line));
}

// Works on a copy, so the caller's bytes stay as they were. XOR with 1 changes the byte whatever
// its value; `at` must lie inside the string.
std::string flip_bit(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

TEST(UpdateBase64, AcceptsOnlyTheCanonicalPaddedForm) {
    EXPECT_EQ(decode_base64("QQ==").value(), "A");
    EXPECT_EQ(decode_base64("QUI=").value(), "AB");
    EXPECT_EQ(decode_base64("QUJD").value(), "ABC");
    // "QR==" differs from "QQ==" only in the unused low bits of its second character, so a lax
    // decoder would give "A" for both; refusing it leaves one text per value. "-" and "_" belong
    // to the URL-safe alphabet, which is not accepted.
    for (const char* bad : {"", "QQ", "QQ=", "QR==", "QU J", "QUJD\n", "Q===", "=QUJ", "QU=D", "QUJ-", "QUJ_"}) {
        EXPECT_FALSE(decode_base64(bad).ok()) << bad;
    }
}

TEST(UpdatePublicKey, ReadsTheTwoLineFormAndRefusesEveryWrongField) {
    const SigningKey key = make_key();
    const std::string good = format_public_key(key.public_key());
    // The comment the signing tool writes makes two lines of 56 characters: 152 Base64 characters.
    EXPECT_EQ(good.size(), 152u);
    auto parsed = parse_public_key(good);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->key_id, key.public_key().key_id);
    EXPECT_EQ(parsed->key, key.public_key().key);
    EXPECT_EQ(parsed->comment, key.public_key().comment);

    // The first line is 56 characters plus a line feed, so the key line starts at 57. It is 56
    // characters itself, because its 42 bytes make 14 groups of three and each group becomes four
    // characters. With both line feeds the text is 114 bytes, which gives the 152 characters
    // checked above.
    const std::string key_line = decoded(good).substr(57, 56);
    const std::string key_bytes = decoded(key_line);
    const std::string malformed = "The update signing key is malformed: ";
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    };
    // The rows also fix the order of the checks: with carriage returns on both lines, the comment
    // line is reported first. Cutting the 114 bytes to 113 removes just the final line feed.
    // Dropping the first character of the key line leaves 55, which is not a multiple of four,
    // while the 41 and 43 byte rows are valid Base64 and fail on length alone. The tag is compared
    // with regard to case, so neither "ed" nor "ED" passes for "Ed".
    const std::vector<Case> cases = {
        {"empty", "", "No update signing key is configured"},
        {"not Base64", "not a key", malformed + "not valid Base64"},
        {"outer text with a line break", good.substr(0, 76) + "\n" + good.substr(76), malformed + "not valid Base64"},
        {"one line", encode_base64("comment\n"), malformed + "it is not two lines each ended by a line feed"},
        {"no final line feed", encode_base64(decoded(good).substr(0, 113)),
         malformed + "it is not two lines each ended by a line feed"},
        {"three lines", encode_base64(decoded(good) + "extra\n"), malformed + "it is not two lines each ended by a line feed"},
        {"carriage returns", encode_base64("comment\r\n" + key_line + "\r\n"), malformed + "the comment line holds control characters"},
        {"control character in the comment", with_line(good, 0, "bad\x01comment"),
         malformed + "the comment line holds control characters"},
        {"key line not Base64", with_line(good, 1, key_line.substr(1)), malformed + "the key line is not valid Base64"},
        {"key line one byte short", with_line(good, 1, encode_base64(key_bytes.substr(0, 41))),
         malformed + "the key line does not hold 42 bytes"},
        {"key line one byte long", with_line(good, 1, encode_base64(key_bytes + "x")),
         malformed + "the key line does not hold 42 bytes"},
        {"tag in lower case", with_line(good, 1, encode_base64("ed" + key_bytes.substr(2))),
         malformed + "the algorithm tag is not \"Ed\""},
        {"another algorithm's tag", with_line(good, 1, encode_base64("ED" + key_bytes.substr(2))),
         malformed + "the algorithm tag is not \"Ed\""},
    };
    for (const Case& c : cases) {
        auto result = parse_public_key(c.text);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
    // Any comment text is fine: it is not part of the key.
    EXPECT_TRUE(parse_public_key(with_line(good, 0, "")).ok());
    // A tab is allowed in the comment line, unlike the carriage return and the \x01 refused above.
    EXPECT_TRUE(parse_public_key(with_line(good, 0, "untrusted comment: another\tcomment")).ok());
}

// Gives each test its own key and a signature over the same package. Members are initialised in
// the order they are declared, so `signature_text_` must stay below the key, package and comment
// it is made from.
class UpdateSignatureTest : public ::testing::Test {
protected:
    const SigningKey key_ = make_key();
    // The explicit length keeps the bytes after the embedded zero; without it the string would end
    // there, at 17 bytes instead of 30.
    const std::string package_ = std::string("\x1f\x8b package bytes \0 with a zero", 30);
    const std::string comment_ = "version:0.1.67 platform:linux-x86_64 file:p.tar.gz";
    std::string signature_text_ = format_signature(key_.sign(package_, comment_).value());
};

TEST_F(UpdateSignatureTest, ReadsTheFourLineFormAndRefusesEveryWrongField) {
    auto parsed = parse_signature(signature_text_);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->key_id, key_.public_key().key_id);
    EXPECT_EQ(parsed->trusted_comment, comment_);
    EXPECT_TRUE(verify_package(key_.public_key(), *parsed, package_).ok());

    const std::string text = decoded(signature_text_);
    const size_t second = text.find('\n') + 1;
    // `second` is where the second line starts, and the distance to the next line feed is its
    // length, so the line is taken without its ending.
    const std::string signature_line = text.substr(second, text.find('\n', second) - second);
    const std::string signature_bytes = decoded(signature_line);
    const std::string malformed = "The update signature is malformed: ";
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    };
    // For "three lines", the search starts at size - 2 to skip the final line feed and finds the
    // one that ends the third line. Putting "!" in place of the first character keeps the line's
    // length, so only the alphabet is wrong. The signature line holds 74 bytes: a two-byte tag, an
    // eight-byte key id and a 64-byte signature. The trusted comment's prefix must match in case.
    const std::vector<Case> cases = {
        {"empty", "", malformed + "it is empty"},
        {"not Base64", "####", malformed + "not valid Base64"},
        {"three lines", encode_base64(text.substr(0, text.rfind('\n', text.size() - 2) + 1)),
         malformed + "it is not four lines each ended by a line feed"},
        {"no final line feed", encode_base64(text.substr(0, text.size() - 1)),
         malformed + "it is not four lines each ended by a line feed"},
        {"control character in the comment", with_line(signature_text_, 0, "a\x7f"),
         malformed + "the comment line holds control characters"},
        {"signature line not Base64", with_line(signature_text_, 1, "!" + signature_line.substr(1)),
         malformed + "the signature line is not valid Base64"},
        {"signature line short", with_line(signature_text_, 1, encode_base64(signature_bytes.substr(0, 73))),
         malformed + "the signature line does not hold 74 bytes"},
        {"signature line one byte long", with_line(signature_text_, 1, encode_base64(signature_bytes + "x")),
         malformed + "the signature line does not hold 74 bytes"},
        {"another tag", with_line(signature_text_, 1, encode_base64("Sd" + signature_bytes.substr(2))),
         malformed + "the algorithm tag is not \"Ed\""},
        {"no trusted comment", with_line(signature_text_, 2, comment_), malformed + "the third line is not a trusted comment"},
        {"trusted comment in other case", with_line(signature_text_, 2, "Trusted comment: " + comment_),
         malformed + "the third line is not a trusted comment"},
        {"carriage return in the trusted comment",
         with_line(signature_text_, 2, "trusted comment: " + comment_ + "\r"),
         malformed + "the trusted comment holds control characters"},
        {"escape in the trusted comment",
         with_line(signature_text_, 2, "trusted comment: version:0.1.67\x1b[2J"),
         malformed + "the trusted comment holds control characters"},
        {"comment signature short", with_line(signature_text_, 3, encode_base64(std::string(63, 'x'))),
         malformed + "the comment signature does not hold 64 bytes"},
        {"comment signature long", with_line(signature_text_, 3, encode_base64(std::string(65, 'x'))),
         malformed + "the comment signature does not hold 64 bytes"},
        {"comment signature not Base64", with_line(signature_text_, 3, "x"),
         malformed + "the comment signature is not valid Base64"},
    };
    for (const Case& c : cases) {
        auto result = parse_signature(c.text);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
}

TEST_F(UpdateSignatureTest, AFlippedBitAnywhereFailsTheCheck) {
    const PackageSignature good = parse_signature(signature_text_).value();
    const PublicKey& public_key = key_.public_key();
    const std::string no_match = "The update package does not match its signature";
    const std::string bad_comment = "The update signature's trusted comment does not match its signature";
    // Each row carries its own key, signature and package, so the loop below can check them all
    // the same way. `signature` is set back to `good` before each change, which keeps a row down
    // to one fault.
    struct Case {
        std::string name;
        PublicKey key;
        PackageSignature signature;
        std::string package;
        std::string error;
    };
    std::vector<Case> cases;
    // The first, a middle and the last of the 30 bytes. The last one lies behind the embedded
    // zero, so a check that stopped at the zero would miss it.
    for (size_t at : {size_t{0}, size_t{15}, size_t{29}}) {
        cases.push_back({"package byte " + std::to_string(at), public_key, good, flip_bit(package_, at), no_match});
    }
    PackageSignature signature = good;
    signature.signature[0] ^= 0x80;
    cases.push_back({"package signature first byte", public_key, signature, package_, no_match});
    signature = good;
    signature.signature[63] ^= 0x01;
    cases.push_back({"package signature last byte", public_key, signature, package_, no_match});
    signature = good;
    // Offset 10 is the "1" in "version:0.1.67", which becomes "0", so the comment now claims
    // 0.0.67. The package still matches its own signature, hence the different message.
    signature.trusted_comment = flip_bit(signature.trusted_comment, 10);
    cases.push_back({"trusted comment", public_key, signature, package_, bad_comment});
    signature = good;
    signature.comment_signature[5] ^= 0x10;
    cases.push_back({"comment signature", public_key, signature, package_, bad_comment});
    signature = good;
    // The signature bytes are intact here, yet the id mismatch is reported as another key, with
    // both ids in the message.
    signature.key_id[7] ^= 0x01;
    cases.push_back({"signature's key id", public_key, signature, package_,
                     "The update package was signed with another key (key id " + key_id_hex(signature.key_id) +
                         ", expected " + key_id_hex(public_key.key_id) + ")"});
    // The id is unchanged, so the id check passes and the signature check has to fail. Neither
    // signature can match the altered key, and the package is the one reported.
    PublicKey other_key = public_key;
    other_key.key[0] ^= 0x01;
    cases.push_back({"public key", other_key, good, package_, no_match});
    // Another key that claims this key's id.
    const SigningKey forger = make_key();
    PackageSignature forged = forger.sign(package_, comment_).value();
    // With the id overwritten, only the signature itself can tell the two keys apart.
    forged.key_id = public_key.key_id;
    cases.push_back({"another key with this key's id", public_key, forged, package_, no_match});

    for (const Case& c : cases) {
        auto result = verify_package(c.key, c.signature, c.package);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
    // Neither the comment above the signature nor an empty package breaks anything.
    signature = good;
    signature.untrusted_comment = "anything";
    EXPECT_TRUE(verify_package(public_key, signature, package_).ok());
    // An empty package can be signed and verified like another; it is not taken for a missing one.
    EXPECT_TRUE(verify_package(public_key, key_.sign("", comment_).value(), "").ok());
}

TEST(UpdateTrustedComment, FieldsAreNameColonValuePairs) {
    // The file value contains a colon itself: only the first colon of a field separates name from
    // value, so "file" gives "a:b.tar.gz".
    const std::string comment = "version:0.1.67 platform:linux-x86_64 file:a:b.tar.gz";
    EXPECT_EQ(trusted_comment_field(comment, "version"), "0.1.67");
    EXPECT_EQ(trusted_comment_field(comment, "platform"), "linux-x86_64");
    EXPECT_EQ(trusted_comment_field(comment, "file"), "a:b.tar.gz");
    // Names must match whole: "vers" does not find "version", and "xversion" does not count as
    // "version". An absent field and one with no value both give an empty text, so callers cannot
    // tell them apart.
    EXPECT_EQ(trusted_comment_field(comment, "vers"), "");
    EXPECT_EQ(trusted_comment_field("xversion:1.0.0", "version"), "");
    EXPECT_EQ(trusted_comment_field("version:", "version"), "");
    EXPECT_EQ(trusted_comment_field("", "version"), "");
}

}  // namespace
}  // namespace velmoran::shell::update
