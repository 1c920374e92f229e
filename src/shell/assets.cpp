/*
 * Answers requests for interface files from a table of brotli-compressed entries. A request path
 * is decoded and normalised, then tried under several names until one is found and unpacks; its
 * extension decides the content type, and HTML also gets a policy carrying the table's script
 * hashes. Nothing is cached, so each request decompresses its file again.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <array>
#include <cctype>
#include <cstring>
#include <memory>

#include "shell/app_config.h"

namespace velmoran::shell {

// Matches the path exactly, including case and the leading slash that serve puts on its
// candidates. The result points into the table, and null means no such entry.
const EmbeddedAsset* AssetTable::find(std::string_view path) const {
    for (size_t i = 0; i < count; ++i) {
        if (path == entries[i].path) return &entries[i];
    }
    return nullptr;
}

std::vector<std::string> AssetTable::script_hash_sources() const {
    return {script_hashes, script_hashes + script_hash_count};
}

Result<std::string> decompress(const EmbeddedAsset& asset) {
    // The smart pointer destroys the decoder on every return path below.
    std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) return fail("out of memory");
    std::string out;
    std::array<uint8_t, 4096> buffer{};
    const uint8_t* next_in = asset.data;
    size_t available_in = asset.size;
    for (;;) {
        // The output buffer is reused from its start in each round, while the input position
        // carries over. An output of 10000 bytes does not fit in one 4096-byte buffer, so it is
        // gathered over several rounds.
        uint8_t* next_out = buffer.data();
        size_t available_out = buffer.size();
        const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // The stream must end exactly where the asset does; leftover input counts as an error.
            if (available_in != 0) return fail("trailing bytes after the compressed stream");
            return out;
        }
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        // The whole asset was offered from the start, so a request for more input means that it
        // ends too early.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return fail("truncated compressed stream");
        return fail(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
}

std::string content_type_for(std::string_view path) {
    struct Kind {
        const char* extension;
        const char* type;
    };
    static constexpr Kind kinds[] = {
        {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".css", "text/css"},          {".png", "image/png"},      {".svg", "image/svg+xml"},
        {".json", "application/json"}, {".ico", "image/x-icon"},   {".woff2", "font/woff2"},
        {".woff", "font/woff"},        {".ttf", "font/ttf"},       {".txt", "text/plain"},
        {".webp", "image/webp"},       {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},
    };
    // Only the last path segment is searched for a dot, so "/v1.2/readme" has no extension and
    // gets the fallback type.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string extension(name.substr(dot));
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF. ".JS" is looked up as ".js".
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const Kind& kind : kinds) {
            if (extension == kind.extension) return kind.type;
        }
    }
    return "application/octet-stream";
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "%2F" this is 2 * 16 + 15 = 47, a slash. Decoded output is not scanned
                // again, so "%2541" ends as "%41".
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

Result<AssetResponse> serve(const AssetTable& table, std::string_view request_path) {
    std::string_view trimmed = request_path;
    // Drops one trailing slash, so "/docs/" is looked up like "/docs", and "/" becomes empty and
    // leads to the index page.
    if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    std::string path = percent_decode(trimmed);
    if (path.empty()) path = "index.html";
    if (path.front() != '/') path.insert(path.begin(), '/');

    // For "/docs" the order is "/docs", "/docs.html", "/docs/index.html", then "/index.html". The
    // last one makes an unknown path receive the start page instead of an error.
    const std::string candidates[] = {path, path + ".html", path + "/index.html", "/index.html"};
    for (const std::string& candidate : candidates) {
        const EmbeddedAsset* asset = table.find(candidate);
        if (asset == nullptr) continue;
        auto body = decompress(*asset);
        // An entry that fails to decompress is passed over like a missing one, so the final error
        // appears only when no candidate could be delivered.
        if (!body) continue;
        AssetResponse response;
        // Path and content type describe the entry that was found, not the one requested: an
        // unknown "/x.png" answered by the index page is sent as HTML.
        response.path = candidate;
        response.content_type = content_type_for(candidate);
        response.body = std::move(*body);
        if (response.content_type == "text/html") {
            response.content_security_policy = content_security_policy(table.script_hash_sources());
        }
        return response;
    }
    return fail("asset not found: " + path);
}

}  // namespace velmoran::shell
