// velmoran-sign: makes the key pair that signs update packages, signs a package and checks a
// signature, in the formats the app's updater reads.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "shell/update_release.h"
#include "shell/update_signature.h"
#include "signer.h"
#include "util/platform.h"

namespace {

namespace update = velmoran::shell::update;
using velmoran::Result;
using velmoran::Status;
using velmoran::fail;
using velmoran::signing::SigningKey;

constexpr const char* kUsage =
    "usage:\n"
    "  velmoran-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE\n"
    "      makes a new key pair: the secret key as a PEM file that only you can read, the public\n"
    "      key in the form the app is built with (VELMORAN_UPDATER_PUBKEY)\n"
    "  velmoran-sign public-key SECRET_KEY_FILE\n"
    "      prints the public key of a secret key\n"
    "  velmoran-sign sign SECRET_KEY_FILE PACKAGE VERSION [PLATFORM]\n"
    "      writes PACKAGE.sig, the text for the release description's `signature` field\n"
    "      (PLATFORM defaults to this build's, e.g. linux-x86_64)\n"
    "  velmoran-sign verify PUBLIC_KEY_FILE PACKAGE SIGNATURE_FILE\n"
    "      checks a signature as the app does and prints its trusted comment\n";

// Reads the whole file into memory, since signatures are made and checked over the complete bytes.
// Binary mode keeps them unchanged, and an empty file gives an empty string, not an error.
Result<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The one line of a key or signature file.
Result<std::string> read_text(const std::filesystem::path& path) {
    // The files written by keygen and sign end in a newline that is not part of the encoded text,
    // so trailing line ends and spaces are dropped before parsing. Anything inside the text is
    // left for the parser to judge.
    auto text = read_file(path);
    if (!text) return text;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) text->pop_back();
    return text;
}

// Creates the file or fails: O_EXCL refuses a path that already exists, so an existing secret key
// is never overwritten. The mode is applied at creation, less the process's umask.
Status write_new_file(const std::filesystem::path& path, const std::string& bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return fail("cannot create " + path.string() + ": " + std::strerror(errno));
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // The result of close counts too, because some file systems report a failed write only then.
    // The descriptor is closed even when the write fell short.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) return fail("cannot write " + path.string());
    return {};
}

// The secret key is written first. If the public file then cannot be created, nothing is lost,
// because the public-key command derives the same text from the secret file.
Status keygen(const std::filesystem::path& secret_path, const std::filesystem::path& public_path) {
    VEL_ASSIGN_OR_RETURN(const SigningKey key, SigningKey::generate());
    VEL_ASSIGN_OR_RETURN(const std::string pem, key.pem());
    // Passing 0600 at creation means there is no moment when other users could open the
    // unencrypted key.
    VEL_TRY(write_new_file(secret_path, pem, 0600));
    return write_new_file(public_path, update::format_public_key(key.public_key()) + "\n", 0644);
}

Status sign(const std::filesystem::path& secret_path, const std::filesystem::path& package, const std::string& version,
            const std::string& platform) {
    // Called only for its check; the version text itself goes into the comment as given.
    VEL_TRY(update::parse_version(version));
    // The trusted comment separates its fields with spaces, so whitespace in the platform would
    // break it into extra words.
    if (platform.empty() || platform.find_first_of(" \t\n") != std::string::npos) return fail("invalid platform");
    VEL_ASSIGN_OR_RETURN(const SigningKey key, SigningKey::read_pem(secret_path));
    VEL_ASSIGN_OR_RETURN(const std::string bytes, read_file(package));
    VEL_ASSIGN_OR_RETURN(const update::PackageSignature signature,
                         key.sign(bytes, velmoran::signing::trusted_comment(version, platform,
                                                                           package.filename().string())));
    // Appends to the full name: app.tar.gz becomes app.tar.gz.sig, whereas replacing the extension
    // would lose the .gz.
    std::filesystem::path out = package;
    out += ".sig";
    std::error_code ignored;
    // An old signature has to go first, because write_new_file refuses existing files. The error
    // can be ignored: if the old file is still there, creating the new one fails and reports it.
    // By now the key and package have been read and signed, so a failure in those steps leaves the
    // old signature in place.
    std::filesystem::remove(out, ignored);
    VEL_TRY(write_new_file(out, update::format_signature(signature) + "\n", 0644));
    std::cout << "wrote " << out.string() << " (" << signature.trusted_comment << ")\n";
    return {};
}

// Parses both text files before reading the package, so a malformed key or signature is reported
// without loading it. The comment is printed only after verify_package succeeds; until then it is
// unverified text.
Status verify(const std::filesystem::path& public_path, const std::filesystem::path& package,
              const std::filesystem::path& signature_path) {
    VEL_ASSIGN_OR_RETURN(const std::string key_text, read_text(public_path));
    VEL_ASSIGN_OR_RETURN(const update::PublicKey key, update::parse_public_key(key_text));
    VEL_ASSIGN_OR_RETURN(const std::string signature_text, read_text(signature_path));
    VEL_ASSIGN_OR_RETURN(const update::PackageSignature signature, update::parse_signature(signature_text));
    VEL_ASSIGN_OR_RETURN(const std::string bytes, read_file(package));
    VEL_TRY(update::verify_package(key, signature, bytes));
    std::cout << "trusted comment: " << signature.trusted_comment << "\n";
    return {};
}

// Produces the same line that keygen wrote, because the key id and comment are derived from the
// key itself.
Status print_public_key(const std::filesystem::path& secret_path) {
    VEL_ASSIGN_OR_RETURN(const SigningKey key, SigningKey::read_pem(secret_path));
    std::cout << update::format_public_key(key.public_key()) << "\n";
    return {};
}

}  // namespace

// A command is accepted only with its exact number of arguments; anything else prints the usage
// text. The exit code is 0 on success, 1 when a command fails and 2 for wrong usage.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    Status done;
    if (command == "keygen" && argc == 4) {
        done = keygen(argv[2], argv[3]);
    } else if (command == "public-key" && argc == 3) {
        done = print_public_key(argv[2]);
    } else if (command == "sign" && (argc == 5 || argc == 6)) {
        // The fourth argument is optional and defaults to the platform this tool was built for.
        done = sign(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : velmoran::platform::kUpdatePlatformKey);
    } else if (command == "verify" && argc == 5) {
        done = verify(argv[2], argv[3], argv[4]);
    } else {
        std::cerr << kUsage;
        return 2;
    }
    if (!done) {
        std::cerr << "velmoran-sign: " << done.error() << "\n";
        return 1;
    }
    return 0;
}
