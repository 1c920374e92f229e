/*
 * Serves the updater commands: it asks the server for a newer release, downloads the package,
 * verifies it and hands it to the installer. handle parses the arguments and submits the work to
 * queue_, and its results and progress events go back through hooks_.run_on_main. check stores the
 * release it finds in pending_ under a numeric handle; download looks the handle up, fetches and
 * verifies the package and records its path there; install needs that path and verifies the file
 * once more. mutex_ guards pending_, next_rid_ and busy_, the last of which admits one download or
 * install at a time.
 */
#include "shell/updater.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "json/parse.h"
#include "json/writer.h"
#include "util/build_config.h"
#include "util/platform.h"
#include "util/uuid.h"

namespace velmoran::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemInstall = "This installation is updated by the system's package manager";
constexpr size_t kKeptHandles = 8;
constexpr const char* kUnknownHandle = "The update is no longer known; check for updates again";

// A file's bytes, mapped read-only for as long as the value lives.
class MappedFile {
public:
    // Checks the opened descriptor rather than the path, so the size and type belong to the very
    // file that is mapped. The size limit also bounds what verify has to read.
    static Result<MappedFile> open(const fs::path& path, uint64_t max_bytes) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return fail("Failed to open the update package: " + std::string(std::strerror(errno)));
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > max_bytes) {
            ::close(fd);
            return fail("The downloaded update package is not a readable file within the size limit");
        }
        MappedFile file;
        file.size_ = static_cast<size_t>(info.st_size);
        // mmap refuses a length of 0, so an empty file keeps a null pointer and bytes() gives an
        // empty view.
        if (file.size_ > 0) {
            void* data = ::mmap(nullptr, file.size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                // Read before close, which may change errno.
                const std::string cause = std::strerror(errno);
                ::close(fd);
                return fail("Failed to read the update package: " + cause);
            }
            file.data_ = data;
        }
        ::close(fd);
        // The mapping stays valid after its descriptor is closed.
        return file;
    }
    // Emptying `other` leaves one owner of the mapping, so it is unmapped once even when the value
    // is moved into a Result.
    MappedFile(MappedFile&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile() {
        if (data_ != nullptr) ::munmap(data_, size_);
    }
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    MappedFile() = default;
    void* data_ = nullptr;
    size_t size_ = 0;
};

Result<json::Value> read_args(const std::string& text) {
    auto parsed = json::parse_text(text);
    if (!parsed) return fail("invalid args for the updater: " + parsed.error());
    if (!parsed->is_object()) return fail("invalid args for the updater: expected an object");
    return std::move(*parsed);
}

// Absent and null are treated alike: an error when `required`, otherwise success with an empty
// optional. A successful required read therefore holds a value, which handle relies on when it
// writes **rid.
Result<std::optional<uint32_t>> read_id(const json::Value& args, std::string_view key, bool required) {
    const json::Value* value = args.find(key);
    if (value == nullptr || value->is_null()) {
        if (required) return fail("invalid args `" + std::string(key) + "` for the updater: missing");
        return std::optional<uint32_t>();
    }
    // The range ends at 4294967295, so the cast below loses nothing; -1 and 4294967296 are
    // refused.
    if (value->kind != json::Kind::Int || value->integer < 0 || value->integer > UINT32_MAX) {
        return fail("invalid args `" + std::string(key) + "` for the updater: expected a whole number");
    }
    return std::optional<uint32_t>(static_cast<uint32_t>(value->integer));
}

std::string started_event(std::optional<uint64_t> length) {
    json::Writer w;
    w.begin_object().field("event", "Started").key("data").begin_object();
    if (length) {
        w.field("contentLength", *length);
    } else {
        w.key("contentLength").null();
    }
    w.end_object().end_object();
    return w.take();
}

// `bytes` is what came since the previous event, not a running total, so a receiver has to add the
// values up.
std::string progress_event(uint64_t bytes) {
    json::Writer w;
    w.begin_object().field("event", "Progress").key("data").begin_object().field("chunkLength", bytes);
    w.end_object().end_object();
    return w.take();
}

void remove_file(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace

UpdaterOptions default_updater_options(std::string endpoint, std::string pubkey, std::string current_version) {
    UpdaterOptions options;
    options.endpoint = std::move(endpoint);
    options.pubkey = std::move(pubkey);
    options.current_version = std::move(current_version);
    options.target = platform::kName;
    options.arch = platform::kArch;
    options.platform_key = platform::kUpdatePlatformKey;
    options.executable_name = build::kPackageName;
    if (auto cache = update::update_cache_dir()) options.cache_dir = *cache;
    // Built from options.current_version, as the parameter has been moved from by now.
    const std::string agent = std::string(build::kPackageName) + "/" + options.current_version;
    // The description's whole transfer gets 30 seconds and 1 << 20 = 1048576 bytes; the package
    // transfer keeps the TransferOptions defaults of no total time limit and 256 MiB.
    options.check_transfer.total_timeout = std::chrono::seconds(30);
    options.check_transfer.max_bytes = uint64_t{1} << 20;
    options.check_transfer.user_agent = agent;
    options.package_transfer.user_agent = agent;
    return options;
}

Updater::Updater(UpdaterOptions options, Hooks hooks) : options_(std::move(options)), hooks_(std::move(hooks)) {}

Updater::~Updater() = default;

void Updater::handle(std::string_view command, const std::string& args_text, ReplyFn reply) {
    auto args = read_args(args_text);
    if (!args) return reply(std::move(args).take_error());
    // Results from the queue are delivered through run_on_main, while argument errors are replied
    // to directly, before anything is queued.
    auto finish = [this](ReplyFn done, Result<std::string> result) {
        hooks_.run_on_main([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    };
    if (command == "check") {
        queue_.submit([this, finish, reply = std::move(reply)]() mutable { finish(std::move(reply), check()); });
        return;
    }
    const bool fetch = command == "download" || command == "download_and_install";
    const bool put = command == "install" || command == "download_and_install";
    if (!fetch && !put) return reply(fail("Command plugin:updater|" + std::string(command) + " is not available"));
    // Arguments are read before busy_ is set, so an early return here can't leave it set.
    auto rid = read_id(*args, "rid", true);
    if (!rid) return reply(std::move(rid).take_error());
    auto channel = read_id(*args, "onEvent", false);
    if (!channel) return reply(std::move(channel).take_error());
    {
        // Test and set happen under one lock, so two commands can't both find busy_ false.
        std::lock_guard lock(mutex_);
        if (busy_) return reply(fail("An update is already being downloaded or installed"));
        busy_ = true;
    }
    queue_.submit([this, finish, fetch, put, rid = **rid, channel = *channel, reply = std::move(reply)]() mutable {
        Status done;
        if (fetch) done = download(rid, channel);
        // A default Status counts as success, so a plain install command gets here without a
        // download, while download_and_install stops when its download failed.
        if (done && put) done = install(rid);
        {
            // Cleared before the reply is posted: a page that answers it at once with another
            // command isn't refused as busy.
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        finish(std::move(reply), done ? Result<std::string>(std::string("null")) : std::move(done).take_error());
    });
}

Result<update::PublicKey> Updater::signing_key() const {
    if (options_.pubkey.empty()) {
        return fail("Signed updates are not available in this build: no update signing key is configured");
    }
    return update::parse_public_key(options_.pubkey);
}

Result<std::string> Updater::check() {
    // A build without a usable key stops here, before the server is contacted; the key itself
    // isn't needed until download.
    VEL_TRY(signing_key());
    if (!options_.layout.per_user) return fail(kSystemInstall);
    auto running = update::parse_version(options_.current_version);
    if (!running) return fail("The running version " + running.error());
    VEL_ASSIGN_OR_RETURN(const std::string url, update::fill_endpoint(options_.endpoint, options_.target,
                                                                        options_.arch, options_.current_version));
    VEL_ASSIGN_OR_RETURN(const update::FetchReply reply, update::fetch(url, options_.check_transfer));
    if (reply.status == 204) return std::string("null");
    if (reply.status < 200 || reply.status > 299) {
        return fail("The update server answered with HTTP status " + std::to_string(reply.status));
    }
    VEL_ASSIGN_OR_RETURN(std::optional<update::Release> release,
                         update::read_release(reply.body, *running, options_.platform_key));
    if (!release) return std::string("null");

    json::Writer w;
    uint32_t rid = 0;
    {
        std::lock_guard lock(mutex_);
        // Checking again finds the handle the page may still hold (the banner's, say): new handles for the same
        // release would push it out.
        const auto same = std::find_if(pending_.begin(), pending_.end(), [&](const auto& held) {
            const update::Release& r = held.second.release;
            return r.version == release->version && r.url == release->url && r.signature == release->signature;
        });
        if (same != pending_.end()) {
            rid = same->first;
            // Refreshes the notes, date and raw description, while a package already downloaded
            // under this handle stays recorded.
            same->second.release = *release;
        } else {
            rid = next_rid_++;
            // Handles the page dropped long ago go, with whatever they downloaded.
            while (pending_.size() >= kKeptHandles) {
                // Removal goes on until seven are left, so the insertion below brings the count
                // back to eight at most.
                if (pending_.begin()->second.package) remove_file(*pending_.begin()->second.package);
                pending_.erase(pending_.begin());
            }
            pending_[rid] = Pending{*release, std::nullopt};
        }
    }
    w.begin_object()
        .field("rid", static_cast<int64_t>(rid))
        .field("version", release->version)
        .field("body", release->notes)
        .field("currentVersion", options_.current_version)
        .field("date", release->date)
        .key("rawJson")
        .value(release->raw)
        .end_object();
    return w.take();
}

void Updater::send(std::optional<uint32_t> channel, std::string message) {
    if (!channel) return;
    hooks_.run_on_main([this, id = *channel, message = std::move(message)]() mutable {
        hooks_.emit(id, std::move(message));
    });
}

// Hands out a copy, so download and install can work for a long time without holding mutex_ while
// check changes the map.
Result<Updater::Pending> Updater::find(uint32_t rid) {
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(rid);
    if (it == pending_.end()) return fail(kUnknownHandle);
    return it->second;
}

Status Updater::verify(const Pending& pending, const fs::path& package, const update::PublicKey& key) const {
    VEL_ASSIGN_OR_RETURN(const update::PackageSignature signature, update::parse_signature(pending.release.signature));
    VEL_ASSIGN_OR_RETURN(const MappedFile file, MappedFile::open(package, options_.package_transfer.max_bytes));
    // The comment's fields are read only after this passes, since its signature is what vouches
    // for them.
    VEL_TRY(update::verify_package(key, signature, file.bytes()));
    // The signed comment ties the package to one version and platform: an older signed package
    // served under a newer version number is refused.
    const std::string version = update::trusted_comment_field(signature.trusted_comment, "version");
    // A missing field comes back empty, so it differs from any non-empty version and is refused.
    if (version != pending.release.version) {
        return fail("The update package is signed for version \"" + version + "\", not for the announced " +
                    pending.release.version);
    }
    const std::string platform = update::trusted_comment_field(signature.trusted_comment, "platform");
    if (platform != options_.platform_key) {
        return fail("The update package is signed for platform \"" + platform + "\", not for " +
                    options_.platform_key);
    }
    return {};
}

Status Updater::download(uint32_t rid, std::optional<uint32_t> channel) {
    VEL_ASSIGN_OR_RETURN(const update::PublicKey key, signing_key());
    VEL_ASSIGN_OR_RETURN(const Pending pending, find(rid));
    // A malformed signature fails before anything is downloaded.
    VEL_TRY(update::parse_signature(pending.release.signature));
    if (options_.cache_dir.empty()) return fail("Failed to find the cache folder for the download");
    std::error_code error;
    fs::create_directories(options_.cache_dir, error);
    if (error) return fail("Failed to create " + options_.cache_dir.string() + ": " + error.message());
    // create_directories leaves an existing folder's permissions alone, so owner-only access is
    // asked for here each time.
    fs::permissions(options_.cache_dir, fs::perms::owner_all, error);
    // Every process of the app numbers its updates from 1 in the user's one cache folder: a name of its own
    // keeps another process's download from writing over this one or removing it.
    const fs::path file = options_.cache_dir / ("package-" + util::new_uuid_v4() + ".tar.gz");

    uint64_t unsent = 0;
    auto last_sent = std::chrono::steady_clock::now();
    update::DownloadListener listener;
    listener.started = [&](std::optional<uint64_t> length) {
        // Restarts the interval, so the time spent connecting doesn't count towards the first
        // progress event.
        last_sent = std::chrono::steady_clock::now();
        send(channel, started_event(length));
    };
    // Pieces are gathered until progress_interval has passed: if three of 1000 bytes come within
    // it and a fourth after it, one event with chunkLength 4000 is sent. Both lambdas capture
    // locals by reference, which holds because update::download returns only when the transfer is
    // over.
    listener.received = [&](uint64_t bytes) {
        unsent += bytes;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_sent >= options_.progress_interval) {
            send(channel, progress_event(unsent));
            unsent = 0;
            last_sent = now;
        }
    };
    VEL_TRY(update::download(pending.release.url, file, options_.package_transfer, listener));
    // Sends the rest, so that the chunk lengths add up to the package size.
    if (unsent > 0) send(channel, progress_event(unsent));
    // Finished tells only that the bytes are in; whether the package was accepted comes with the
    // command's reply.
    send(channel, R"({"event":"Finished"})");

    if (auto verified = verify(pending, file, key); !verified) {
        remove_file(file);
        return verified;
    }
    // The lock wasn't held during the transfer, so a check may have dropped the handle meanwhile;
    // a file that no entry would point to is removed.
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(rid);
    if (it == pending_.end()) {
        remove_file(file);
        return fail(kUnknownHandle);
    }
    it->second.package = file;
    return {};
}

Status Updater::install(uint32_t rid) {
    if (!options_.layout.per_user) return fail(kSystemInstall);
    VEL_ASSIGN_OR_RETURN(const update::PublicKey key, signing_key());
    VEL_ASSIGN_OR_RETURN(const Pending pending, find(rid));
    if (!pending.package) return fail("The update has not been downloaded");
    // Checked again: the file sat in the cache folder since the download.
    VEL_TRY(verify(pending, *pending.package, key));
    Status installed = update::install_package(
        options_.layout, *pending.package, pending.release.version, options_.executable_name, options_.unpack,
        [this]() -> Status {
            // The backup is passed in as a callback, so install_package decides when it runs; the
            // text added here tells its error from those of the installation.
            Status backed_up = hooks_.backup_database();
            if (!backed_up) return fail("Failed to back up the database before the update: " + backed_up.error());
            return backed_up;
        });
    // Installed or not, the package goes: every install from the page downloads it again.
    remove_file(*pending.package);
    std::lock_guard lock(mutex_);
    if (installed) {
        // After success the handle is spent, and a repeated install reports it as unknown.
        pending_.erase(rid);
    } else if (const auto it = pending_.find(rid); it != pending_.end()) {
        // The file is gone, so the path is cleared: the handle stays usable for another download,
        // while install alone answers that nothing has been downloaded.
        it->second.package.reset();
    }
    return installed;
}

}  // namespace velmoran::shell
