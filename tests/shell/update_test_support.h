#pragma once
// What the updater tests share: a throw-away certificate authority, an HTTPS server on 127.0.0.1
// that trusts it, .tar.gz packages made on the spot and a per-user install to update.

#include <archive.h>
#include <archive_entry.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace velmoran::testing {

// A certificate authority and a certificate for localhost and 127.0.0.1 that it signed.
class TestAuthority {
public:
    TestAuthority() {
        const std::string command = std::string(VELMORAN_SOURCE_DIR) + "/tests/support/make-test-ca.sh '" +
                                    dir_.path().string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
    }
    std::filesystem::path ca() const { return dir_.path() / "ca.pem"; }
    std::filesystem::path certificate() const { return dir_.path() / "server.pem"; }
    std::filesystem::path key() const { return dir_.path() / "server.key"; }

private:
    TempDir dir_;
};

// An HTTPS (or plain HTTP) server on an ephemeral port of 127.0.0.1, listening until destroyed.
class TestServer {
public:
    explicit TestServer(const TestAuthority* authority) {
        if (authority != nullptr) {
            server_ = std::make_unique<httplib::SSLServer>(authority->certificate().c_str(), authority->key().c_str());
        } else {
            server_ = std::make_unique<httplib::Server>();
        }
        scheme_ = authority != nullptr ? "https" : "http";
    }
    ~TestServer() {
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    httplib::Server& routes() { return *server_; }
    // Starts listening; routes must be set before.
    void start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

struct PackageEntry {
    std::string path;
    std::string content;
    unsigned type = AE_IFREG;  // AE_IFDIR, AE_IFLNK (content: the target), or a hard link (hardlink set)
    unsigned mode = 0644;
    std::string hardlink = {};
};

// A writer of gzip-compressed output, in the format `set_format` chooses, appended to `out`.
inline archive* open_gzip_writer(std::string& out, int (*set_format)(archive*)) {
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    set_format(writer);
    archive_write_open(
        writer, &out, nullptr,
        [](archive*, void* data, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
            return static_cast<la_ssize_t>(length);
        },
        nullptr);
    return writer;
}

// A gzip-compressed tar file of `entries`, in their order.
inline std::string make_tar_gz(const std::vector<PackageEntry>& entries) {
    std::string out;
    archive* writer = open_gzip_writer(out, archive_write_set_format_pax_restricted);
    for (const PackageEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.mode);
        if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.content.c_str());
        const bool data = e.type == AE_IFREG && e.hardlink.empty();
        archive_entry_set_size(entry, data ? static_cast<la_int64_t>(e.content.size()) : 0);
        archive_write_header(writer, entry);
        if (data) archive_write_data(writer, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// The tree of one version of the app, under the package's top folder.
inline std::vector<PackageEntry> app_tree(const std::string& top, const std::string& marker) {
    return {
        {top + "/", "", AE_IFDIR, 0755},
        {top + "/bin/", "", AE_IFDIR, 0755},
        {top + "/bin/velmoran-typing-tutor", "#!/bin/sh\necho " + marker + "\n", AE_IFREG, 0755},
        {top + "/share/applications/com.velmoran.typingtutor.desktop", "[Desktop Entry]\n", AE_IFREG, 0644},
    };
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A per-user install of version `version` under `root`; gives the path of its executable.
inline std::filesystem::path make_user_install(const std::filesystem::path& root, const std::string& version) {
    const auto executable = root / "versions" / version / "bin" / "velmoran-typing-tutor";
    write_file(executable, "#!/bin/sh\necho " + version + "\n");
    std::filesystem::permissions(executable, std::filesystem::perms(0755));
    std::filesystem::create_directory_symlink("versions/" + version, root / "current");
    return executable;
}

}  // namespace velmoran::testing
